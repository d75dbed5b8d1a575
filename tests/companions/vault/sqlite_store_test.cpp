/*
 * Exercises the SQLite library store and the text helpers its searches rely on. The store tests
 * open one file through openStore or SqliteStore, sometimes with two connections at once. They
 * check that folders and tracks outlive a reopening and that a reader sees only whole committed
 * batches while a writer thread runs. Unusable paths and newer layouts must be refused with
 * StoreError, and an older layout is folded again on opening. The helper tests pin foldText,
 * searchWords, indexWords and timeQueryText to tables of input and expected output.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "companions/store_cases.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "companions/vault/store.hpp"
#include "companions/vault/text_words.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::vault {
namespace {

TEST(SqliteStore, KeepsItsRecordsAcrossOpenings) {
    test::TempDir dir;
    const std::string file = dir.file("Vault.dfs");
    {
        // The store is closed at the end of this block, so the second opening below sees only what
        // reached the file.
        auto store = openStore(file);
        store->addFolder("/lib/ru");
        store->upsert(test::store_cases::library());
    }
    auto again = openStore(file);
    EXPECT_EQ(again->folders(), std::vector<std::string>{"/lib/ru"});
    EXPECT_EQ(again->count(), test::store_cases::library().size());
    // The library cases hold two tracks whose artist folds to this word, in Cyrillic lower case.
    EXPECT_EQ(again->search(SearchField::Artist, "кино", 10).size(), 2u);
}

// A scan writes through one connection while the window or the player searches through another:
// the search sees the last committed state and is never refused.
TEST(SqliteStore, SearchesRunWhileAnotherConnectionWrites) {
    test::TempDir dir;
    const std::string file = dir.file("Vault.dfs");
    SqliteStore writer(file);
    SqliteStore reader(file);
    writer.upsert(test::store_cases::library());

    // Cleared by the scan thread only after its last batch, so the loop below keeps searching for
    // as long as the writes go on.
    std::atomic<bool> writing{true};
    std::thread scan([&] {
        std::vector<TrackRecord> batch;
        for (int i = 0; i < 2000; ++i) {
            batch.push_back(test::store_cases::track("/scan/" + std::to_string(i) + ".mp3",
                                                     "Song " + std::to_string(i), "Scanner", "", "",
                                                     "", "", 1000 + i));
            // 2000 tracks go in as 20 upserts of 100 each; a reader must see every batch whole or
            // not at all, so any count of Scanner matches is a multiple of 100.
            if (batch.size() == 100) {
                writer.upsert(batch);
                batch.clear();
            }
        }
        writing = false;
    });
    int searches = 0;
    // The searches == 0 term forces one pass even if the writer finished before the loop began.
    while (writing || searches == 0) {
        EXPECT_EQ(reader.search(SearchField::Artist, "кино", 10).size(), 2u);
        // A cap of 5000 is above the 2000 scanned tracks, so the cap never cuts a count and breaks
        // the multiple-of-100 check.
        const std::size_t partial = reader.search(SearchField::Artist, "scanner", 5000).size();
        EXPECT_EQ(partial % 100, 0u) << "a search saw half a batch";
        ++searches;
    }
    scan.join();
    // After join every batch is committed, so the reader sees all 2000.
    EXPECT_EQ(reader.search(SearchField::Artist, "scanner", 5000).size(), 2000u);
}

TEST(SqliteStore, RefusesWhatItCannotOpen) {
    test::TempDir dir;
    // A folder in place of the file, a missing folder on the way, a file of another kind.
    EXPECT_THROW(openStore(dir.path()), StoreError);
    EXPECT_THROW(openStore(dir.file("missing/Vault.dfs")), StoreError);
    // 4096 bytes of plain text: the file exists and has content but is not a SQLite database.
    test::writeFile(dir.file("notes.dfs"), std::string(4096, 'x'));
    EXPECT_THROW(openStore(dir.file("notes.dfs")), StoreError);
    // The refused file must not be overwritten or truncated by the failed open.
    EXPECT_EQ(std::filesystem::file_size(dir.file("notes.dfs")), 4096u) << "left as it was";
    EXPECT_THROW(openStore(""), StoreError);

    // An address goes to the server's store, which says when no server answers there.
    try {
        // A server address whose port has no listener; the refusal may come at opening or at the
        // first count, so both sit inside the try.
        openStore("postgresql://radio@127.0.0.1:1/library")->count();
        FAIL() << "counted a library where no server listens";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be reached"), std::string::npos) << e.what();
    }
}

TEST(SqliteStore, RefusesALibraryOfANewerLayout) {
    test::TempDir dir;
    const std::string file = dir.file("Vault.dfs");
    { SqliteStore store(file); }
    // The first opening above created the tables; a raw connection now raises the stored version
    // to 99, which the store must refuse with a message naming it newer.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    try {
        SqliteStore store(file);
        FAIL() << "a newer layout was opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

TEST(SqliteStore, FoldsAnOlderLibraryAgainWhenOpened) {
    test::TempDir dir;
    const std::string file = dir.file("Vault.dfs");
    {
        SqliteStore store(file);
        store.upsert(std::vector<TrackRecord>{
            test::store_cases::track("/old/yo.mp3", "Ёжик", "Beyoncé", "", "", "", "", 1000)});
    }
    // Turn the file back into the first layout, with the words and sort texts as it folded them.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Rebuilds the word table with the ascii tokenizer and fills words and sort texts lowercased
    // but with ё and é kept, then marks the file as layout 1.
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TABLE track_words;"
                           "CREATE VIRTUAL TABLE track_words USING fts5(title, artist, album, "
                           "genre, comment, tokenize='ascii', prefix='1 2 3', detail=column);"
                           "INSERT INTO track_words (rowid, title, artist, album, genre, comment) "
                           "SELECT id, 'ёжик', 'beyoncé', '', '', '' FROM tracks;"
                           "UPDATE tracks SET sort_artist = 'beyoncé', sort_title = 'ёжик';"
                           "UPDATE schema_version SET version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Reopening a layout-1 file must fold the stored texts again: ежик and beyonce match only once
    // ё and é have become е and e.
    SqliteStore store(file);
    EXPECT_EQ(test::store_cases::pathsOf(store.search(SearchField::Title, "ежик", 10)),
              std::vector<std::string>{"/old/yo.mp3"});
    EXPECT_EQ(test::store_cases::pathsOf(store.search(SearchField::Artist, "beyonce", 10)),
              std::vector<std::string>{"/old/yo.mp3"});
}

TEST(FoldText, FoldsCaseAccentsAndCompatibilityFormsButKeepsCyrillicLetters) {
    // Each pair is an input and its fold: case and most marks go, but й, ї, ґ and ł stay letters
    // of their own, ß becomes ss, compatibility forms become plain, ς becomes σ, and an invalid
    // byte becomes U+FFFD.
    const std::pair<std::string, std::string> cases[] = {
        {"КИНО Кино кино", "кино кино кино"},
        {"ЁЛКА Ёлка ёлка", "елка елка елка"},
        {"Е\u0308лка", "елка"},                // ё written as е and a combining diaeresis
        {"Йод ЙОД И\u0306од", "йод йод йод"},  // й keeps its breve in every spelling
        {"ЇЖАК Ґ", "їжак ґ"},
        {"Beyoncé Motörhead Zoë Sigur Rós", "beyonce motorhead zoe sigur ros"},
        {"Queen ÄÖÜ Łódź", "queen aou łodz"},  // ł is a letter of its own, not l with a mark
        {"Straße STRASSE", "strasse strasse"},
        {"İstanbul", "istanbul"},
        {"ﬁne ＡＢＣ ²", "fine abc 2"},
        {"ΟΔΟΣ οδός", "οδοσ οδοσ"},
        {"1975 - 04:45 ×", "1975 - 04:45 ×"},
        {"bad \xFF byte", "bad \uFFFD byte"},
        {"", ""},
    };
    for (const auto& [text, folded] : cases) {
        EXPECT_EQ(foldText(text), folded) << text;
    }
}

TEST(SearchWords, JoinWordsAtApostrophesAndDotsAndKeepPlainSigns) {
    // Straight and curly apostrophes and dots join the parts around them into one word; a hyphen
    // splits, while _, % and backslash stay inside words.
    EXPECT_EQ(searchWords("Don't T.N.T. O’Brien"),
              (std::vector<std::string>{"dont", "tnt", "obrien"}));
    EXPECT_EQ(searchWords("10_ 1% a\\b 'x' ... the-beat"),
              (std::vector<std::string>{"10_", "1%", "a\\b", "x", "the", "beat"}));
    // indexWords keeps the joined word and then each part: rocknroll then rock, n, roll; 100%_done
    // then 100 and done.
    EXPECT_EQ(indexWords("Rock'n'Roll T.N.T. 100%_done"),
              (std::vector<std::string>{"rocknroll", "rock", "n", "roll", "tnt", "t", "100%_done",
                                        "100", "done"}));
}

TEST(TimeQueryText, ReadsWhatTheOperatorTypesAsThePlayerShowsIt) {
    // Spaces are trimmed and a one-digit minute gains a zero (1 → 01, 0:01 → 00:01), extra leading
    // zeros drop (001:00 → 01:00); a lone 0, a three-digit minute, three second digits or any
    // non-digit leaves the text as typed.
    const std::pair<std::string, std::string> cases[] = {
        {"0:01", "00:01"}, {"00:01", "00:01"}, {" 1:5 ", "01:5"},   {"1", "01"},
        {"0", "0"},        {"12", "12"},       {"001:00", "01:00"}, {"123:4", "123:4"},
        {"1:", "01:"},     {"??", "??"},       {"1:234", "1:234"},  {"a:1", "a:1"},
    };
    for (const auto& [typed, shown] : cases) {
        EXPECT_EQ(timeQueryText(typed), shown) << typed;
    }
}

}  // namespace
}  // namespace noctiva::companions::vault
