/*
 * Tests the hidden search server that answers a player's searches through a port and a named
 * shared area. The player writes a query into the area and sends MSG_SEARCH with a field number in
 * wParam; the server writes result records into the area and replies with their count. It also
 * sends the player its own MSG_SEARCH whose wParam is that count and whose lParam flags an
 * unreachable library. ServerRun starts runHiddenServer on its own thread with a fresh port
 * folder, log and area name, and each test waits for the server's handle before sending. The tests
 * also cover a store that drops away and comes back, a library written by another program, ending
 * on disconnect or when the player goes, and how resultRecordOf fits a track into a fixed-size
 * record.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "companion_programs/memory_store.hpp"
#include "companions/ports/port.hpp"
#include "companions/ports/shared_area.hpp"
#include "companions/vault/search_server.hpp"
#include "port_test_support.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::vault {
namespace {

using namespace std::chrono_literals;
using ports::Message;
using ports::Port;

// Only artist, title and path are set; the other fields keep TrackRecord's defaults.
TrackRecord track(std::string artist, std::string title, std::string path) {
    TrackRecord record;
    record.artist = std::move(artist);
    record.title = std::move(title);
    record.path = std::move(path);
    return record;
}

// Builds UTF-8 paths of a known byte length from letters of several bytes.
std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// A library that can go out of reach (a database server away) and come back.
class FlakyStore : public test::MemoryStore {
  public:
    using MemoryStore::MemoryStore;
    // While away is set, reading the revision and walking the tracks both throw StoreError.
    // Otherwise both defer to MemoryStore.
    std::uint64_t revision() override {
        if (away) {
            throw StoreError("the library server cannot be reached");
        }
        return MemoryStore::revision();
    }
    void forEachTrack(const std::function<void(const TrackRecord&)>& visit) override {
        if (away) {
            throw StoreError("the library server cannot be reached");
        }
        MemoryStore::forEachTrack(visit);
    }
    // Atomic because the test flips it while the server thread reads the store.
    std::atomic<bool> away{false};
};

// The server on a thread of its own, as the vault program runs it, and a player port here.
struct ServerRun {
    test::TempPortFolder temp;
    test::LogLines log;
    // The process id in the name keeps test processes that run at the same time from sharing an
    // area.
    std::string area = "/noctiva-servertest-" + std::to_string(getpid());
    std::atomic<bool> stop{false};
    // Each MSG_SEARCH the server sends the player adds its wParam here: the result count.
    std::vector<std::int64_t> resultMessages;
    std::vector<std::int64_t> unreachableFlags;  // lParam of each
    // The player records the server's search notices and answers 0 to every message.
    Port player{temp.folder(), "TForm1", "Noctiva", [this](const Message& m) {
                    if (m.msg == ports::MSG_SEARCH) {
                        resultMessages.push_back(m.wParam);
                        unreachableFlags.push_back(m.lParam);
                    }
                    return 0;
                }};
    HiddenServerOptions options;
    // Set to the server's port handle once it is ready. Tests wait on it before sending anything.
    std::promise<ports::Handle> ready;
    std::future<int> exit;

    // The area name is unlinked first so that nothing left under that name carries over. The store
    // is captured by reference, so it must outlive the run.
    explicit ServerRun(Store& store) {
        ::shm_unlink(area.c_str());
        options.folder = temp.folder();
        options.sharedAreaName = area;
        options.log = log.sink();
        options.playerCheck = 50ms;
        options.stop = &stop;
        options.ready = [this](ports::Handle h) { ready.set_value(h); };
        exit = std::async(std::launch::async, [this, &store] {
            return runHiddenServer(store, player.handle(), options);
        });
    }
    // Setting stop asks the server to end. Waiting on the future in the body keeps the player port
    // and options alive while the server thread may still use them.
    ~ServerRun() {
        stop = true;
        if (exit.valid()) {
            exit.wait();
        }
        ::shm_unlink(area.c_str());
    }
};

TEST(SearchServer, AnswersAQueryWithItsResultsAndRefusesUnknownFields) {
    test::MemoryStore store(
        {track("Kino", "Kukushka", "/a.mp3"), track("Zodiac", "Kosmos", "/b.mp3")});
    ServerRun run(store);
    const ports::Handle server = run.ready.get_future().get();
    // The server registers under a window class and a title built from the player's handle.
    EXPECT_EQ(ports::findPort(run.temp.folder(), "TVault_main_window",
                              "DatabaseWindow" + std::to_string(run.player.handle())),
              server);
    ports::SharedArea area(run.area);
    area.writeQuery("k");
    // "k" matches both tracks. The reply is 2, the player's notice carries 2 with a 0 flag, and
    // the area holds two records.
    EXPECT_EQ(run.player.send(server, {ports::MSG_SEARCH, 0, 0}), std::optional<std::int32_t>(2));
    EXPECT_EQ(run.resultMessages, std::vector<std::int64_t>{2});
    EXPECT_EQ(run.unreachableFlags, std::vector<std::int64_t>{0});
    const auto read = area.readResults(2);
    ASSERT_EQ(read.records.size(), 2U);
    EXPECT_EQ(playlists::fieldText(read.records[0].Title), "Kukushka");
    EXPECT_EQ(playlists::fieldText(read.records[1].Path), "/b.mp3");

    // 7, -1 and 2^33 (which does not fit 32 bits) are each refused with answer 0, and the log
    // names the field.
    for (const std::int64_t field : {std::int64_t{7}, std::int64_t{-1}, std::int64_t{1} << 33}) {
        EXPECT_EQ(run.player.send(server, {ports::MSG_SEARCH, field, 0}),
                  std::optional<std::int32_t>(0));
        EXPECT_TRUE(run.log.contains("refused a search in field " + std::to_string(field)));
    }
    EXPECT_EQ(run.resultMessages.size(), 1U) << "a refused search sends no results";
}

// Out of reach, the server answers from what it last read and says so; back, it says so too.
TEST(SearchServer, AnUnreachableLibraryIsToldWithWhatWasLastRead) {
    FlakyStore store({track("Kino", "Kukushka", "/a.mp3"), track("Zodiac", "Kosmos", "/b.mp3")});
    ServerRun run(store);
    const ports::Handle server = run.ready.get_future().get();
    ports::SharedArea area(run.area);
    area.writeQuery("kuk");
    // "kuk" matches only Kukushka, so every answer is 1 whether the store is reachable or not.
    EXPECT_EQ(run.player.send(server, {ports::MSG_SEARCH, 0, 0}), std::optional<std::int32_t>(1));
    store.away = true;
    for (int keystroke = 0; keystroke < 3; ++keystroke) {
        EXPECT_EQ(run.player.send(server, {ports::MSG_SEARCH, 0, 0}),
                  std::optional<std::int32_t>(1));
    }
    // Said once while away, however many keystrokes arrive.
    EXPECT_EQ(run.log.count("the library server cannot be reached"), 1U);
    const auto read = area.readResults(1);
    ASSERT_EQ(read.records.size(), 1U);
    EXPECT_EQ(playlists::fieldText(read.records[0].Path), "/a.mp3");
    store.away = false;
    for (int keystroke = 0; keystroke < 2; ++keystroke) {
        EXPECT_EQ(run.player.send(server, {ports::MSG_SEARCH, 0, 0}),
                  std::optional<std::int32_t>(1));
    }
    EXPECT_EQ(run.log.count("the library can be searched again"), 1U);
    // The flag is 1 for each answer given while away, and 0 from the first answer after the store
    // came back.
    EXPECT_EQ(run.unreachableFlags, (std::vector<std::int64_t>{0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(run.resultMessages, (std::vector<std::int64_t>{1, 1, 1, 1, 1, 1}));
}

// Never reached: nothing to answer from, and the player is told why.
TEST(SearchServer, ALibraryNeverReachedAnswersNothingAndSaysSo) {
    FlakyStore store({track("Kino", "Kukushka", "/a.mp3")});
    store.away = true;
    ServerRun run(store);
    const ports::Handle server = run.ready.get_future().get();
    ports::SharedArea(run.area).writeQuery("k");
    EXPECT_EQ(run.player.send(server, {ports::MSG_SEARCH, 0, 0}), std::optional<std::int32_t>(0));
    EXPECT_EQ(run.resultMessages, std::vector<std::int64_t>{0});
    EXPECT_EQ(run.unreachableFlags, std::vector<std::int64_t>{1});
}

// Another program writes the library (a scan): the server reads it again and the next answers
// hold the change, while the keystrokes in between are still answered.
TEST(SearchServer, FollowsTheLibraryAsItIsWritten) {
    test::TempDir dir;
    // Both stores open one file. The server reads served, while scanner writes as another program
    // would.
    const auto served = openStore(dir.file("Vault.dfs"));
    const auto scanner = openStore(dir.file("Vault.dfs"));
    const std::vector<TrackRecord> first = {track("Kino", "Kukushka", "/a.mp3")};
    scanner->upsert(first);
    ServerRun run(*served);
    const ports::Handle server = run.ready.get_future().get();
    ports::SharedArea area(run.area);
    area.writeQuery("k");
    EXPECT_EQ(run.player.send(server, {ports::MSG_SEARCH, 1, 0}), std::optional<std::int32_t>(1));

    const std::vector<TrackRecord> more = {track("Kipelov", "Ya svoboden", "/b.mp3")};
    scanner->upsert(more);
    // Sends up to 200 searches 10 ms apart, about two seconds, until the answer equals wanted. A
    // missing answer ends the wait at once.
    const auto answerBecomes = [&](std::int32_t wanted) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const auto answer = run.player.send(server, {ports::MSG_SEARCH, 1, 0});
            if (!answer) {
                return false;
            }
            if (*answer == wanted) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    ASSERT_TRUE(answerBecomes(2));
    const auto read = area.readResults(2);
    ASSERT_EQ(read.records.size(), 2U);
    EXPECT_EQ(playlists::fieldText(read.records[1].Artist), "Kipelov");

    const std::vector<std::string> gone = {"/a.mp3"};
    // Removing /a.mp3 brings the count back to 1, leaving /b.mp3. No notice along the way was
    // flagged unreachable.
    scanner->remove(gone);
    ASSERT_TRUE(answerBecomes(1));
    EXPECT_EQ(playlists::fieldText(area.readResults(1).records.at(0).Path), "/b.mp3");
    for (const std::int64_t flag : run.unreachableFlags) {
        EXPECT_EQ(flag, 0);
    }
}

TEST(SearchServer, EndsOnDisconnectAndWhenThePlayerIsGone) {
    test::MemoryStore store;
    {
        ServerRun run(store);
        const ports::Handle server = run.ready.get_future().get();
        // A disconnect ends the server within two seconds with exit code 0 and removes its port.
        run.player.send(server, {ports::MSG_DISCONNECT, 0, 0});
        ASSERT_EQ(run.exit.wait_for(2s), std::future_status::ready);
        EXPECT_EQ(run.exit.get(), 0);
        EXPECT_FALSE(ports::portExists(run.temp.folder(), server));
    }
    auto run = std::make_unique<ServerRun>(store);
    run->ready.get_future().get();
    std::optional<Port> stranger;
    // Holding the stranger in an optional lets the test destroy its port at a chosen point; it has
    // no handler.
    stranger.emplace(run->temp.folder(), "TForm1", "Other", nullptr);
    // Registering moves the server to another player; that one's going ends it.
    ports::sendMessage(run->temp.folder(),
                       *ports::findPort(run->temp.folder(), "TVault_main_window"),
                       {ports::MSG_REGISTER, stranger->handle(), 0});
    // With the stranger's port gone, the registered player has vanished, and the server's player
    // check ends the run.
    stranger.reset();
    EXPECT_EQ(run->exit.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(run->log.contains("the player is gone"));
}

TEST(SearchServer, ResultRecordsHoldWhatThePlayerCanUse) {
    // The local track hides the helper, so the helper is called as vault::track.
    TrackRecord track = vault::track("Кино", std::string(40, 'x'), "/music/a.mp3");
    track.year = "1988";
    track.durationMs = -5;
    auto record = resultRecordOf(track);
    ASSERT_TRUE(record);
    // The title is cut to 30 characters. A negative duration becomes 0, and one beyond the int32
    // range is clamped to its maximum.
    EXPECT_EQ(playlists::fieldText(record->Title), std::string(30, 'x'));
    EXPECT_EQ(playlists::fieldText(record->Artist), "Кино");
    EXPECT_EQ(playlists::fieldText(record->Year), "1988");
    EXPECT_EQ(record->DurationMs, 0);
    track.durationMs = std::int64_t{1} << 40;
    EXPECT_EQ(resultRecordOf(track)->DurationMs, std::numeric_limits<std::int32_t>::max());

    // A path over 255 bytes is refused rather than cut, and resultRecordOf then returns an empty
    // value.
    track.path = "/" + std::string(254, 'p');  // 255 bytes: fits exactly
    EXPECT_TRUE(resultRecordOf(track));
    track.path += "p";
    EXPECT_FALSE(resultRecordOf(track)) << "a cut path would name another file";
    // A path with a letter outside the single-byte set is stored as UTF-8: its bytes count.
    track.path = "/" + repeated("п", 126) + "ü";
    EXPECT_TRUE(resultRecordOf(track));
    track.path = "/" + repeated("п", 127) + "ü";
    EXPECT_FALSE(resultRecordOf(track));
}

}  // namespace
}  // namespace noctiva::companions::vault
