// The library on a PostgreSQL server. Run under scripts/with-postgres.sh, which starts a private
// server and names it in NOCTIVA_PG_URI; each test works in a database of its own.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "companions/pg_store_fixture.hpp"
#include "companions/search_cases.hpp"
#include "companions/store_cases.hpp"
#include "companions/vault/pg_connection.hpp"
#include "companions/vault/pg_schema.hpp"
#include "companions/vault/pg_store.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "companions/vault/vault_cli.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::vault {
namespace {

using testing::caseRecord;
using testing::PgDatabase;

std::vector<std::string> pathsOf(const std::vector<TrackRecord>& records) {
    std::vector<std::string> paths;
    paths.reserve(records.size());
    for (const TrackRecord& record : records) {
        paths.push_back(record.path);
    }
    return paths;
}

void expectSameRecord(const TrackRecord& actual, const TrackRecord& expected) {
    EXPECT_EQ(actual.path, expected.path);
    EXPECT_EQ(actual.title, expected.title);
    EXPECT_EQ(actual.artist, expected.artist);
    EXPECT_EQ(actual.album, expected.album);
    EXPECT_EQ(actual.year, expected.year);
    EXPECT_EQ(actual.genre, expected.genre);
    EXPECT_EQ(actual.comment, expected.comment);
    EXPECT_EQ(actual.durationMs, expected.durationMs);
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.sizeBytes, expected.sizeBytes);
    EXPECT_EQ(actual.mtimeNs, expected.mtimeNs);
    EXPECT_EQ(actual.loudnessLufs, expected.loudnessLufs);
    EXPECT_EQ(actual.truePeakDbtp, expected.truePeakDbtp);
}

class PgStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(database_.create());
        setenv("NOCTIVA_VAULT_HOST", "studio-a", 1);
    }
    PgDatabase database_;
};

// The tables every store answers alike, on the server and, for the table kept here, in a file.
TEST_F(PgStoreTest, AnswersTheSearchTables) {
    {
        const auto store = openPgStore(database_.uri());
        store->upsert(testing::searchCaseLibrary());
        testing::expectSearchCases(*store);
    }
    ASSERT_NO_FATAL_FAILURE(database_.create());
    const auto store = openStore(database_.uri());
    test::checkStoreSearchCases(*store);

    test::TempDir dir;
    SqliteStore file(dir.file("Vault.dfs"));
    file.upsert(testing::searchCaseLibrary());
    testing::expectSearchCases(file);
}

TEST_F(PgStoreTest, AnswersWhatOperatorsType) {
    const auto store = openStore(database_.uri());
    test::checkStoreTypedQueries(*store);
}

TEST_F(PgStoreTest, AnswersTheRecordTable) {
    const auto store = openStore(database_.uri());
    test::checkStoreRecordCases(*store);
}

TEST_F(PgStoreTest, GivesNoMoreThanTheSharedAreaHolds) {
    const auto store = openStore(database_.uri());
    test::checkStoreResultCap(*store);
}

TEST_F(PgStoreTest, MovesTheRevisionOnWithEveryWrite) {
    const auto store = openStore(database_.uri());
    const auto other = openStore(database_.uri());
    test::checkStoreRevisionCases(*store, *other);
}

TEST_F(PgStoreTest, KeepsRecordsAsGivenAndReplacesThemByPath) {
    const auto store = openPgStore(database_.uri());
    TrackRecord odd = caseRecord("/m/odd \"name\".ogg", "Quote \" and \\ back", "Line\nbreak\ttab",
                                 "1999", "Jazz", 1);
    odd.album = "Альбом";
    odd.comment = std::string("\x01 control");
    odd.kind = "ogg";
    odd.sizeBytes = std::numeric_limits<std::int64_t>::max();
    odd.mtimeNs = -5;
    odd.loudnessLufs = -std::numeric_limits<double>::infinity();  // digital silence
    odd.truePeakDbtp = -0.1234567890123456;
    store->upsert(std::vector{odd});
    const auto found = store->find(odd.path);
    ASSERT_TRUE(found.has_value());
    expectSameRecord(*found, odd);
    EXPECT_FALSE(store->find("/m/missing.ogg").has_value());

    // A batch naming one path twice keeps the later record; a later batch replaces it.
    TrackRecord first = caseRecord("/m/x.mp3", "Old", "First", "", "", 1000);
    TrackRecord second = caseRecord("/m/x.mp3", "New", "Second", "", "", 2000);
    store->upsert(std::vector{first, second});
    EXPECT_EQ(store->find("/m/x.mp3")->title, "Second");
    second.title = "Third";
    store->upsert(std::vector{second});
    EXPECT_TRUE(store->search(SearchField::Title, "second", kMaxResults).empty());
    EXPECT_EQ(pathsOf(store->search(SearchField::Title, "thi", kMaxResults)),
              std::vector<std::string>{"/m/x.mp3"});
    EXPECT_EQ(store->count(), 2U);

    store->setLoudness("/m/x.mp3", -14.5, -1.0);
    EXPECT_EQ(store->find("/m/x.mp3")->loudnessLufs, -14.5);
    EXPECT_EQ(store->find("/m/x.mp3")->truePeakDbtp, -1.0);
    EXPECT_THROW(store->setLoudness("/m/missing.mp3", -14, -1), StoreError);

    // The server keeps UTF-8 only: a malformed byte in a tag reads as U+FFFD, while a file name
    // that is not UTF-8 refuses the batch, naming the file, and stores nothing of it.
    TrackRecord badTag = caseRecord("/m/bad-tag.mp3", "Art\xFFist", "T", "", "", 1000);
    store->upsert(std::vector{badTag});
    EXPECT_EQ(store->find("/m/bad-tag.mp3")->artist, "Art\uFFFDist");
    const TrackRecord badName = caseRecord("/m/\xE8\xEC\xFF.mp3", "A", "T", "", "", 1000);
    try {
        store->upsert(std::vector{caseRecord("/m/fine.mp3", "A", "T", "", "", 1000), badName});
        ADD_FAILURE() << "a file name that is not UTF-8 was stored";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("/m/\uFFFD"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(store->find("/m/fine.mp3").has_value());
    EXPECT_FALSE(store->find(badName.path).has_value());
    store->remove(std::vector<std::string>{"/m/bad-tag.mp3", badName.path});

    store->remove(std::vector<std::string>{"/m/x.mp3", "/m/never.mp3"});
    EXPECT_EQ(store->count(), 1U);
    EXPECT_FALSE(store->find("/m/x.mp3").has_value());
}

TEST_F(PgStoreTest, FoldersOwnTheRecordsUnderThem) {
    const auto store = openPgStore(database_.uri());
    store->addFolder("/music/rock");
    store->addFolder("/music/pop");
    store->addFolder("/music/rock");  // again: no second entry
    EXPECT_EQ(store->folders(), (std::vector<std::string>{"/music/rock", "/music/pop"}));

    TrackRecord inside = caseRecord("/music/rock/a.mp3", "A", "A", "", "", 1000);
    inside.sizeBytes = 10;
    inside.mtimeNs = 20;
    store->upsert(std::vector{inside, caseRecord("/music/rockabilly/b.mp3", "B", "B", "", "", 1),
                              caseRecord("/music/pop/c.mp3", "C", "C", "", "", 1)});
    const auto stamps = store->stampsUnder("/music/rock");
    ASSERT_EQ(stamps.size(), 1U);  // not the neighbouring folder with the same start
    EXPECT_EQ(stamps.at("/music/rock/a.mp3"), (FileStamp{10, 20}));

    store->removeFolder("/music/rock");
    EXPECT_EQ(store->folders(), std::vector<std::string>{"/music/pop"});
    EXPECT_FALSE(store->find("/music/rock/a.mp3").has_value());
    EXPECT_TRUE(store->find("/music/rockabilly/b.mp3").has_value());
    EXPECT_TRUE(store->find("/music/pop/c.mp3").has_value());
}

TEST_F(PgStoreTest, WalksTheWholeLibraryInSearchOrder) {
    const auto store = openPgStore(database_.uri());
    std::vector<TrackRecord> many;
    many.reserve(4500);
    for (int i = 0; i < 4500; ++i) {  // more than one batch of the cursor
        many.push_back(caseRecord("/m/" + std::to_string(i) + ".mp3",
                                  "Artist " + std::to_string(i % 7), "Title " + std::to_string(i),
                                  "", "", 1000));
    }
    store->upsert(many);
    std::vector<std::string> keys;
    store->forEachTrack([&](const TrackRecord& record) {
        keys.push_back(foldText(record.artist) + '\n' + foldText(record.title) + '\n' +
                       record.path);
    });
    ASSERT_EQ(keys.size(), many.size());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
}

// Two studios scan one shared folder (the same paths) and a folder of their own each, at once,
// while a third machine searches: nothing is lost or doubled, each machine keeps its own
// records, and every search sees whole batches only.
TEST_F(PgStoreTest, TwoMachinesScanIntoOneLibraryAtOnce) {
    setenv("NOCTIVA_VAULT_HOST", "studio-a", 1);
    const auto storeA = openPgStore(database_.uri());
    setenv("NOCTIVA_VAULT_HOST", "studio-b", 1);
    const auto storeB = openPgStore(database_.uri());
    setenv("NOCTIVA_VAULT_HOST", "studio-c", 1);
    const auto watcher = openPgStore(database_.uri());

    constexpr int kBatches = 30;
    constexpr int kPerBatch = 40;
    // Each batch's files carry a genre word of their own ("gb7x": studio-b, batch 7), which no
    // other batch's word starts with.
    auto batchGenre = [](const std::string& host, int batch) {
        return "g" + host.substr(host.size() - 1) + std::to_string(batch) + "x";
    };
    auto scan = [&](Store& store, const std::string& host) {
        store.addFolder("/share");
        store.addFolder("/local-" + host);
        for (int batch = 0; batch < kBatches; ++batch) {
            std::vector<TrackRecord> records;
            for (int i = 0; i < kPerBatch; ++i) {
                const std::string n = std::to_string(batch * kPerBatch + i);
                TrackRecord shared = caseRecord("/share/" + n + ".mp3", "Shared", n, "", "", 1000);
                shared.comment = host;
                shared.genre = batchGenre(host, batch);
                records.push_back(shared);
                TrackRecord own = caseRecord(
                    std::string("/local-").append(host).append("/").append(n).append(".mp3"), host,
                    n, "", "", 1000);
                own.genre = shared.genre;
                records.push_back(own);
            }
            (void)store.stampsUnder("/share");
            store.upsert(records);
        }
    };
    std::atomic<bool> scanning = true;
    std::atomic<int> searches = 0;
    std::atomic<int> partialBatches = 0;
    std::thread searcher([&] {
        while (scanning) {
            const auto found = watcher->search(
                SearchField::Genre, batchGenre("studio-b", searches++ % kBatches), kMaxResults);
            // A batch's own files are all there or none.
            const auto own = std::count_if(found.begin(), found.end(), [](const TrackRecord& r) {
                return r.path.starts_with("/local-studio-b/");
            });
            if (own != 0 && own != kPerBatch) {
                ++partialBatches;
            }
        }
    });
    std::thread scanA([&] { scan(*storeA, "studio-a"); });
    std::thread scanB([&] { scan(*storeB, "studio-b"); });
    scanA.join();
    scanB.join();
    scanning = false;
    searcher.join();
    EXPECT_EQ(partialBatches, 0);
    EXPECT_GT(searches, 0);

    constexpr auto kFiles = static_cast<std::size_t>(kBatches) * kPerBatch;
    EXPECT_EQ(storeA->count(), 3 * kFiles);  // shared once, plus each studio's own
    EXPECT_EQ(storeA->stampsUnder("/share").size(), kFiles);
    EXPECT_EQ(storeB->stampsUnder("/share").size(), kFiles);
    EXPECT_TRUE(storeA->stampsUnder("/local-studio-b").empty());
    EXPECT_EQ(storeB->stampsUnder("/local-studio-b").size(), kFiles);
    EXPECT_EQ(storeA->folders(), (std::vector<std::string>{"/share", "/local-studio-a"}));

    // A shared file is found once, as the searching machine itself read it; a third machine
    // gets the first studio's by name.
    const auto fromA = storeA->search(SearchField::Title, "7", kMaxResults);
    const auto fromB = storeB->search(SearchField::Title, "7", kMaxResults);
    const auto fromC = watcher->search(SearchField::Title, "7", kMaxResults);
    ASSERT_EQ(fromA.size(), fromB.size());
    ASSERT_EQ(fromA.size(), fromC.size());
    for (std::size_t i = 0; i < fromA.size(); ++i) {
        if (fromA[i].path.starts_with("/share/")) {
            EXPECT_EQ(fromA[i].comment, "studio-a");
            EXPECT_EQ(fromB[i].comment, "studio-b");
            EXPECT_EQ(fromC[i].comment, "studio-a");
        }
    }
    EXPECT_EQ(storeB->find("/share/7.mp3")->comment, "studio-b");

    // Removing a folder on one machine leaves the other's records of it.
    storeA->removeFolder("/share");
    EXPECT_EQ(storeB->stampsUnder("/share").size(), kFiles);
    EXPECT_EQ(storeA->find("/share/7.mp3")->comment, "studio-b");
}

// Two scans on one machine write the same records at once, in opposite orders: the transactions
// collide (serialisation failures, deadlocks) and are run again until each batch went in whole.
TEST_F(PgStoreTest, CollidingWritesAreRunAgain) {
    const auto first = openPgStore(database_.uri());
    const auto second = openPgStore(database_.uri());
    constexpr int kFiles = 60;
    auto batch = [](const std::string& writer, bool reversed) {
        std::vector<TrackRecord> records;
        for (int i = 0; i < kFiles; ++i) {
            const int n = reversed ? kFiles - 1 - i : i;
            TrackRecord record = caseRecord("/m/" + std::to_string(n) + ".mp3", writer,
                                            std::to_string(n), "", "", 1000);
            records.push_back(record);
        }
        return records;
    };
    std::atomic<int> failures = 0;
    auto write = [&](Store& store, const std::string& writer, bool reversed) {
        const auto records = batch(writer, reversed);
        for (int round = 0; round < 15; ++round) {
            try {
                store.upsert(records);
                store.setLoudness(records.front().path, -round, -1);
            } catch (const StoreError&) {
                ++failures;
            }
        }
    };
    std::thread a([&] { write(*first, "first", false); });
    std::thread b([&] { write(*second, "second", true); });
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(first->count(), static_cast<std::size_t>(kFiles));
    // Each batch went in whole: the last one written names one writer for every file.
    std::set<std::string> writers;
    first->forEachTrack([&](const TrackRecord& record) { writers.insert(record.artist); });
    EXPECT_EQ(writers.size(), 1U);
}

// The server stops and starts again while a search runs every few milliseconds: each search
// either answers right or says the library cannot be reached, at least one meets the outage,
// and the same store answers again by itself.
TEST_F(PgStoreTest, ComesBackAfterTheServerRestarts) {
    const char* control = std::getenv("NOCTIVA_PG_CTL");
    ASSERT_NE(control, nullptr);
    auto serverDoes = [&](const std::string& what) {
        return std::system((std::string(control) + " " + what).c_str());
    };
    const auto store = openPgStore(database_.uri());
    store->upsert(testing::searchCaseLibrary());
    const std::vector<std::string> expected = {"/m/kino_gruppa.mp3", "/m/kino_zvezda.mp3"};

    std::atomic<bool> restarted = false;
    std::atomic<int> wrong = 0;
    std::atomic<int> unreachable = 0;
    std::string otherError;
    std::thread loop([&] {
        using Clock = std::chrono::steady_clock;
        std::optional<Clock::time_point> restartedAt;
        for (;;) {
            if (restarted && !restartedAt) {
                restartedAt = Clock::now();
            }
            try {
                if (pathsOf(store->search(SearchField::Artist, "кино", kMaxResults)) != expected) {
                    ++wrong;
                }
                if (restartedAt) {
                    return;  // answered after the restart
                }
            } catch (const StoreError& error) {
                if (std::string(error.what()).find("cannot be reached") == std::string::npos) {
                    otherError = error.what();
                    return;
                }
                ++unreachable;
                if (restartedAt && Clock::now() - *restartedAt > std::chrono::seconds(30)) {
                    otherError = "still unreachable 30 s after the restart";
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Stopped, and started again only once a search has met the stopped server: the loop must
    // see the outage, or this would prove nothing about coming back from one.
    EXPECT_EQ(serverDoes("stop"), 0);
    for (int wait = 0; wait < 2000 && unreachable == 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(unreachable, 0) << "no search met the stopped server";
    EXPECT_EQ(serverDoes("start"), 0);
    restarted = true;
    loop.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(otherError, "");
    EXPECT_EQ(store->count(), testing::searchCaseLibrary().size());

    // A server that stays away: the search says so (at once while the pause after a failed
    // attempt lasts), and answers again once the server is back, without opening anew.
    ASSERT_EQ(serverDoes("stop"), 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)store->search(SearchField::Artist, "кино", kMaxResults);
            ADD_FAILURE() << "a search answered with the server stopped";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find("cannot be reached"), std::string::npos)
                << error.what();
        }
    }
    ASSERT_EQ(serverDoes("start"), 0);
    std::vector<std::string> answer;
    for (int attempt = 0; attempt < 200 && answer.empty(); ++attempt) {
        try {
            answer = pathsOf(store->search(SearchField::Artist, "кино", kMaxResults));
        } catch (const StoreError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_EQ(answer, expected);
}

TEST_F(PgStoreTest, UpgradesAnOlderSchemaInPlace) {
    {
        pg::Connection connection(pg::parseTarget(database_.uri()));
        pg::migrateSchema(connection, "test", 1);
        ASSERT_EQ(pg::schemaVersion(connection), 1);
        connection.exec(
            "INSERT INTO vault_tracks VALUES ('studio-a', '/old.mp3', 'Старая песня', 'Артист', "
            "'', "
            "'1990', '', '', 61000, 'mp3', 1, 2, NULL, NULL, 'артист', 'старая песня', '01:01', "
            "'старая песня', 'артист', '', '', '')");
        // Folded by the older rules, which kept ё and accents apart.
        connection.exec(
            "INSERT INTO vault_tracks VALUES ('studio-a', '/yo.mp3', 'Ёжик', 'Beyoncé', '', "
            "'2000', '', '', 1000, 'mp3', 1, 2, NULL, NULL, 'beyoncé', 'ёжик', '00:01', "
            "'ёжик', 'beyoncé', '', '', '')");
    }
    const auto store = openPgStore(database_.uri());
    EXPECT_EQ(pathsOf(store->search(SearchField::Title, "пес", kMaxResults)),
              std::vector<std::string>{"/old.mp3"});
    EXPECT_EQ(pathsOf(store->search(SearchField::Title, "ежик", kMaxResults)),
              std::vector<std::string>{"/yo.mp3"});
    EXPECT_EQ(pathsOf(store->search(SearchField::Artist, "beyonce", kMaxResults)),
              std::vector<std::string>{"/yo.mp3"});
    pg::Connection connection(pg::parseTarget(database_.uri()));
    EXPECT_EQ(pg::schemaVersion(connection), pg::kSchemaVersion);
}

TEST_F(PgStoreTest, RefusesANewerSchemaAndLeavesItAlone) {
    { (void)openPgStore(database_.uri()); }
    pg::Connection connection(pg::parseTarget(database_.uri()));
    connection.exec("UPDATE vault_schema SET version = 99");
    try {
        (void)openPgStore(database_.uri());
        ADD_FAILURE() << "a newer schema was opened";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("newer"), std::string::npos) << error.what();
    }
    EXPECT_EQ(pg::schemaVersion(connection), 99);
}

TEST_F(PgStoreTest, MachinesOpeningAnEmptyDatabaseAtOnceMakeOneSchema) {
    std::vector<std::thread> openers;
    openers.reserve(4);
    std::atomic<int> failures = 0;
    for (int i = 0; i < 4; ++i) {
        openers.emplace_back([&] {
            try {
                (void)openPgStore(database_.uri());
            } catch (const StoreError&) {
                ++failures;
            }
        });
    }
    for (std::thread& opener : openers) {
        opener.join();
    }
    EXPECT_EQ(failures, 0);
    pg::Connection connection(pg::parseTarget(database_.uri()));
    EXPECT_EQ(pg::schemaVersion(connection), pg::kSchemaVersion);
    EXPECT_EQ(connection.exec("SELECT count(*) FROM vault_schema").integer(0, 0), 1);
}

// `vault migrate` copies a library file into the server: every folder and record, as stored.
TEST_F(PgStoreTest, MigratesALibraryFileIntoTheServer) {
    test::TempDir dir;
    const std::string file = dir.file("Vault.dfs");
    std::vector<TrackRecord> records = test::store_cases::library();
    for (int i = 0; i < 2500; ++i) {  // more than one batch of the copy
        records.push_back(caseRecord("/lib/bulk/" + std::to_string(i) + ".mp3", "Bulk",
                                     "Track " + std::to_string(i), "2020", "", 1000 + i));
    }
    {
        SqliteStore source(file);
        source.addFolder("/lib/ru");
        source.addFolder("/lib/en");
        source.upsert(records);
        source.setLoudness("/lib/ru/kino1.mp3", -15.25, -0.5);
    }
    auto runMigrate = [](const std::vector<std::string>& args, std::string* errText) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const int status = runCommandLine(args, out, err);
        std::rewind(err);
        std::array<char, 4096> buffer{};
        const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), err);
        *errText = std::string(buffer.data(), read);
        std::fclose(out);
        std::fclose(err);
        return status;
    };
    std::string errText;
    ASSERT_EQ(runMigrate({"migrate", "--from", file, "--to", database_.uri()}, &errText), 0)
        << errText;

    SqliteStore source(file);
    const auto target = openPgStore(database_.uri());
    EXPECT_EQ(target->count(), source.count());
    EXPECT_EQ(target->folders(), source.folders());
    std::vector<TrackRecord> copied;
    target->forEachTrack([&](const TrackRecord& record) { copied.push_back(record); });
    std::vector<TrackRecord> original;
    source.forEachTrack([&](const TrackRecord& record) { original.push_back(record); });
    ASSERT_EQ(copied.size(), original.size());
    for (std::size_t i = 0; i < copied.size(); ++i) {
        SCOPED_TRACE(original[i].path);
        expectSameRecord(copied[i], original[i]);
    }
    EXPECT_EQ(target->find("/lib/ru/kino1.mp3")->loudnessLufs, -15.25);

    // Wrong arguments change nothing: no library file is made up, no password is repeated.
    const std::string missing = dir.file("Missing.dfs");
    EXPECT_EQ(runMigrate({"migrate", "--from", missing, "--to", database_.uri()}, &errText), 1);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(
        runMigrate({"migrate", "--from", file, "--to", "postgresql://radio:s3cret@h/db"}, &errText),
        1);
    EXPECT_NE(errText.find("password"), std::string::npos) << errText;
    EXPECT_EQ(errText.find("s3cret"), std::string::npos) << errText;
    EXPECT_EQ(runMigrate({"migrate", "--from", file, "--to", dir.file("Other.dfs")}, &errText), 2);
    EXPECT_EQ(runMigrate({"migrate", "--from", file}, &errText), 2);
}

TEST(PgAddressTest, RefusesPasswordsAndNeverRepeatsThem) {
    struct Case {
        std::string uri;
        bool accepted;
        std::string display;
    };
    const std::vector<Case> cases = {
        {"postgresql://radio@db.studio:5433/library", true,
         "postgresql://radio@db.studio:5433/library"},
        {"postgres://db.studio/library", true, "postgresql://db.studio/library"},
        {"postgresql://radio:s3cret@db.studio/library", false, ""},
        {"postgresql://radio@db.studio/library?password=s3cret", false, ""},
        {"/home/radio/Vault.dfs", false, ""},
        {"postgresql://radio@db.studio/library?nonsense=s3cret", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        try {
            const pg::ConnectionTarget target = pg::parseTarget(c.uri);
            EXPECT_TRUE(c.accepted);
            EXPECT_EQ(target.display, c.display);
        } catch (const StoreError& error) {
            EXPECT_FALSE(c.accepted);
            EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos) << error.what();
        }
    }
}

// A server that is not there: the store opens, each operation says the library cannot be
// reached, and the store answers once a server is there.
TEST_F(PgStoreTest, OpensWhileTheServerIsAwayAndAnswersWhenItIsBack) {
    const char* control = std::getenv("NOCTIVA_PG_CTL");
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(std::system((std::string(control) + " stop").c_str()), 0);
    std::unique_ptr<Store> store;
    try {
        store = openPgStore(database_.uri());
        (void)store->count();
        ADD_FAILURE() << "counted a library on a stopped server";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("cannot be reached"), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find(database_.name()), std::string::npos);
    }
    ASSERT_EQ(std::system((std::string(control) + " start").c_str()), 0);
    ASSERT_NE(store, nullptr);
    std::optional<std::size_t> count;
    for (int attempt = 0; attempt < 100 && !count; ++attempt) {
        try {
            count = store->count();
        } catch (const StoreError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_EQ(count, 0U);  // the schema was made on the first connection
    store->upsert(std::vector{caseRecord("/m/a.mp3", "A", "T", "", "", 1000)});
    EXPECT_EQ(store->count(), 1U);
}

}  // namespace
}  // namespace noctiva::companions::vault
