/*
 * Builds the in-memory search index from a SQLite store and checks what it holds. The index must
 * keep the store's revision and one position per track. Each position carries the player's ready
 * M3U record, compared byte for byte with resultRecordOf of the same track. A track whose path the
 * record cannot hold is still found by search, but its position has no record.
 */
#include "companions/vault/search_index.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "companions/store_cases.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::vault {
namespace {

TEST(SearchIndex, EveryWriteMovesTheRevisionOn) {
    test::TempDir dir;
    SqliteStore store(dir.file("Vault.dfs"));
    SqliteStore other(dir.file("Vault.dfs"));
    test::checkStoreRevisionCases(store, other);
}

// The ready records: what the player is sent, and none for a path the record cannot hold.
TEST(SearchIndex, KeepsEachTracksAnswerRecord) {
    test::TempDir dir;
    SqliteStore store(dir.file("Vault.dfs"));
    std::vector<TrackRecord> tracks = test::store_cases::library();
    TrackRecord longPath = tracks[0];
    // A slash and 300 letters make a 301-byte path, so the title search below finds this track
    // while record() gives null for it.
    longPath.path = "/" + std::string(300, 'p');
    longPath.title = "Unique longpath";
    longPath.artist = "Nobody";
    tracks.push_back(longPath);
    store.upsert(tracks);
    const SearchIndex index = SearchIndex::build(store);
    EXPECT_EQ(index.size(), tracks.size());
    EXPECT_EQ(index.revision(), store.revision());
    const auto found = index.search(SearchField::Title, "unique", 10);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(index.record(found[0]), nullptr);
    const auto kino = index.search(SearchField::Artist, "кино", 10);
    EXPECT_EQ(kino.size(), 2U);
    for (const std::uint32_t position : kino) {
        const playlists::M3uRecord* record = index.record(position);
        ASSERT_NE(record, nullptr);
        const auto expected = resultRecordOf(index.track(position));
        ASSERT_TRUE(expected);
        // memcmp compares all sizeof bytes, padding included, so the index's record must be built
        // exactly as resultRecordOf builds it.
        EXPECT_EQ(std::memcmp(record, &*expected, sizeof *record), 0);
        EXPECT_EQ(foldText(playlists::fieldText(record->Artist)), "кино");
    }
}

}  // namespace
}  // namespace noctiva::companions::vault
