#include "companions/vault/search_index.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "companions/store_cases.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::vault {
namespace {

// An SQLite library whose searches the index answers, read again whenever the library's
// revision moved on: the shared store tables then check the index by the same rules as every
// store, and that it follows every kind of write.
class IndexedStore final : public Store {
  public:
    explicit IndexedStore(const std::string& file) : store_(file) {}

    std::vector<TrackRecord> search(SearchField field, std::string_view text,
                                    std::size_t limit) override {
        if (store_.revision() != index_.revision() || !built_) {
            index_ = SearchIndex::build(store_);
            built_ = true;
        }
        return index_.searchTracks(field, text, limit);
    }

    std::vector<std::string> folders() override { return store_.folders(); }
    void addFolder(const std::string& folder) override { store_.addFolder(folder); }
    void removeFolder(const std::string& folder) override { store_.removeFolder(folder); }
    std::unordered_map<std::string, FileStamp> stampsUnder(const std::string& folder) override {
        return store_.stampsUnder(folder);
    }
    void upsert(std::span<const TrackRecord> records) override { store_.upsert(records); }
    void remove(std::span<const std::string> paths) override { store_.remove(paths); }
    void setLoudness(const std::string& path, double lufs, double peak) override {
        store_.setLoudness(path, lufs, peak);
    }
    std::optional<TrackRecord> find(const std::string& path) override { return store_.find(path); }
    std::size_t count() override { return store_.count(); }
    void forEachTrack(const std::function<void(const TrackRecord&)>& visit) override {
        store_.forEachTrack(visit);
    }
    std::uint64_t revision() override { return store_.revision(); }

  private:
    SqliteStore store_;
    SearchIndex index_;
    bool built_ = false;
};

TEST(SearchIndex, SearchCases) {
    test::TempDir dir;
    IndexedStore store(dir.file("Vault.dfs"));
    test::checkStoreSearchCases(store);
}

TEST(SearchIndex, RecordCases) {
    test::TempDir dir;
    IndexedStore store(dir.file("Vault.dfs"));
    test::checkStoreRecordCases(store);
}

TEST(SearchIndex, ResultCap) {
    test::TempDir dir;
    IndexedStore store(dir.file("Vault.dfs"));
    test::checkStoreResultCap(store);
}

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
        EXPECT_EQ(std::memcmp(record, &*expected, sizeof *record), 0);
        EXPECT_EQ(foldText(playlists::fieldText(record->Artist)), "кино");
    }
}

}  // namespace
}  // namespace noctiva::companions::vault
