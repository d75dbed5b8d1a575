#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "companions/link/companion_link.hpp"
#include "companions/ports/port.hpp"
#include "port_test_support.hpp"

namespace noctiva::companions::link {
namespace {

using namespace std::chrono_literals;
using ports::Message;
using ports::Port;
using ports::PortFolder;

// The player's side of the link against the stand-in companions, each test in a runtime
// folder, shared area and companion folder of its own.
class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saveEnv("XDG_RUNTIME_DIR");
        saveEnv("NOCTIVA_SHARED_AREA");
        saveEnv("NOCTIVA_FAKE_LOG");
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        areaName_ = "/noctiva-linktest-" + std::to_string(getpid());
        ::shm_unlink(areaName_.c_str());
        ::setenv("NOCTIVA_SHARED_AREA", areaName_.c_str(), 1);
        ::setenv("NOCTIVA_FAKE_LOG", (files_.path() / "starts.log").c_str(), 1);
        programs_ = files_.path() / "bin";
        std::filesystem::create_directory(programs_);
        for (const char* name : {"vault", "rotagen"}) {
            std::filesystem::create_symlink(NOCTIVA_FAKE_COMPANION, programs_ / name);
        }
        std::ofstream(database()) << "Кино\tГруппа крови\t/music/kino 1.mp3\t285000\n"
                                  << "Kino\tKukushka\t/music/kino 2.mp3\t0\n"
                                  << "Aria\tBeskonechnost\t/music/aria.mp3\t61000\n";
        player_.emplace(PortFolder::forUser(), "TForm1", "Noctiva", [this](const Message& m) {
            if (m.msg == ports::MSG_SEARCH) {
                resultMessages.push_back(m.wParam);
                rows = link_->results(m.wParam).value_or(rows);
            }
            return m.msg == ports::MSG_PING ? ports::kPlayerPingAnswer : 0;
        });
        link_.emplace(*player_, options());
    }

    void TearDown() override {
        link_.reset();
        player_.reset();
        ::shm_unlink(areaName_.c_str());
        for (const auto& [name, value] : savedEnv_) {
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
    }

    LinkOptions options() {
        LinkOptions o;
        o.programFolder = programs_;
        o.sharedAreaName = areaName_;
        o.log = log.sink();
        o.startPolls = 250;  // steps of 20 ms here: the same five seconds
        o.searchAnswered = [this](SearchAnswer answer) {
            const std::lock_guard lock(answersMutex_);
            answers_.push_back(std::move(answer));
            answered_.notify_all();
        };
        return o;
    }

    // The answers to ask() so far, once there are `n` of them (or the wait is over), serving
    // the player's port meanwhile as the window's loop does.
    std::vector<SearchAnswer> answers(std::size_t n, std::chrono::milliseconds wait = 5s) {
        const auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            {
                std::unique_lock lock(answersMutex_);
                if (answers_.size() >= n || std::chrono::steady_clock::now() >= until) {
                    return answers_;
                }
            }
            pollfd one{player_->fd(), POLLIN, 0};
            if (::poll(&one, 1, 10) > 0) {
                player_->processPending();
            }
        }
    }

    // What the window's event loop does: serve the player's port, and step the link.
    void drive() {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (link_->busy() && std::chrono::steady_clock::now() < until) {
            pollfd one{player_->fd(), POLLIN, 0};
            if (::poll(&one, 1, 20) > 0) {
                player_->processPending();
            }
            link_->step();
        }
    }

    DatabaseOutcome connect(const std::string& defVault) {
        std::optional<DatabaseOutcome> outcome;
        link_->connectDatabase(defVault, [&](const DatabaseOutcome& o) { outcome = o; });
        drive();
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(DatabaseOutcome{});
    }

    std::optional<GeneratorOutcome> generator() {
        std::optional<GeneratorOutcome> outcome;
        link_->startGenerator(database(), [&](GeneratorOutcome o) { outcome = o; });
        drive();
        return outcome;
    }

    // The argument lists the stand-in companions were started with.
    std::vector<std::vector<std::string>> starts() const {
        std::vector<std::vector<std::string>> all;
        std::ifstream in(files_.path() / "starts.log");
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> args;
            std::stringstream parts(line);
            std::string part;
            while (std::getline(parts, part, '\x1f')) {
                args.push_back(part);
            }
            all.push_back(args);
        }
        return all;
    }

    static bool waitGone(ports::Handle handle) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (ports::portExists(PortFolder::forUser(), handle)) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    std::string database() const { return (files_.path() / "My \"Vault\" $(x).dfs").string(); }

    test::LogLines log;
    std::vector<std::int64_t> resultMessages;
    std::vector<playlists::FoundTrack> rows;
    std::filesystem::path programs_;
    std::optional<Port> player_;
    std::optional<CompanionLink> link_;

  private:
    void saveEnv(const char* name) {
        const char* value = std::getenv(name);
        savedEnv_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    test::TempPortFolder runtime_;
    test::TempPortFolder files_;
    std::string areaName_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
    std::mutex answersMutex_;
    std::condition_variable answered_;
    std::vector<SearchAnswer> answers_;
};

// Holds a companion still (as a machine too busy to schedule it would) until the guard goes.
class Stopped {
  public:
    explicit Stopped(ports::Handle port) : pid_(static_cast<pid_t>(port >> 8)) {
        ::kill(pid_, SIGSTOP);
    }
    ~Stopped() { resume(); }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;
    void resume() {
        if (pid_ > 0) {
            ::kill(pid_, SIGCONT);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_;
};

std::vector<std::string> titles(const SearchAnswer& answer) {
    std::vector<std::string> all;
    for (const playlists::FoundTrack& track :
         answer.rows.value_or(std::vector<playlists::FoundTrack>{})) {
        all.push_back(track.title);
    }
    return all;
}

TEST_F(LinkTest, StartsItsDatabaseFindsItAndSearches) {
    const DatabaseOutcome outcome = connect(database());
    ASSERT_TRUE(outcome.found);
    EXPECT_TRUE(outcome.sharedAreaError.empty());
    ASSERT_TRUE(link_->databaseConnected());
    // The path, quotes, blanks and all, reaches the database as one argument.
    const std::vector<std::vector<std::string>> expected = {
        {"vault", "hidden", std::to_string(player_->handle()), database()}};
    EXPECT_EQ(starts(), expected);

    EXPECT_TRUE(link_->search("KIN", 1));
    ASSERT_EQ(resultMessages, std::vector<std::int64_t>{1});
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].artist, "Kino");
    EXPECT_EQ(rows[0].title, "Kukushka");
    EXPECT_EQ(rows[0].timeText, "??:??");
    // A Cyrillic query travels in the stored encoding and comes back as typed.
    EXPECT_TRUE(link_->search("Ки", 1));
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].artist, "Кино");
    EXPECT_EQ(rows[0].title, "Группа крови");
    EXPECT_EQ(rows[0].timeText, "04:45");
    EXPECT_EQ(rows[0].path, "/music/kino 1.mp3");

    EXPECT_TRUE(link_->search("", 0));  // finds nothing: an empty answer
    EXPECT_EQ(resultMessages.back(), 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(link_->search("aria", 7));
    EXPECT_FALSE(link_->search("aria", -1));
    EXPECT_EQ(resultMessages.size(), 3U);
}

TEST_F(LinkTest, AskingReturnsAtOnceAndTheAnswerComesWithItsId) {
    EXPECT_FALSE(link_->ask("kino", 1).has_value()) << "no database yet";
    ASSERT_TRUE(connect(database()).found);
    EXPECT_FALSE(link_->ask("kino", 7).has_value());
    const std::optional<std::uint64_t> first = link_->ask("KIN", 1);
    ASSERT_TRUE(first.has_value());
    auto got = answers(1);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0].id, *first);
    EXPECT_TRUE(got[0].answered);
    EXPECT_EQ(titles(got[0]), std::vector<std::string>{"Kukushka"});
    EXPECT_EQ(got[0].rows->at(0).path, "/music/kino 2.mp3");
    // The database's own message still reaches the player's port.
    EXPECT_EQ(resultMessages, std::vector<std::int64_t>{1});

    const std::optional<std::uint64_t> second = link_->ask("", 0);
    ASSERT_TRUE(second.has_value());
    EXPECT_GT(*second, *first);
    got = answers(2);
    ASSERT_EQ(got.size(), 2U);
    EXPECT_EQ(got[1].id, *second);
    ASSERT_TRUE(got[1].rows.has_value());
    EXPECT_TRUE(got[1].rows->empty());
}

TEST_F(LinkTest, WhileTheDatabaseHangsOnlyTheNewestQueryWaitsAndTheOldAnswerComesFirst) {
    ASSERT_TRUE(connect(database()).found);
    Stopped still(*link_->databaseHandle());
    const auto before = std::chrono::steady_clock::now();
    const auto first = link_->ask("KIN", 1);
    // Long enough for the searching thread to have sent it; the stopped database holds it.
    EXPECT_TRUE(answers(1, 150ms).empty());
    link_->ask("Ki", 1);
    const auto newest = link_->ask("aria", 1);
    // No ask waited for the database: together they took far less than one search's time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    ASSERT_TRUE(first && newest);
    EXPECT_TRUE(answers(1, 100ms).empty());
    still.resume();
    const auto got = answers(2);
    ASSERT_EQ(got.size(), 2U);
    EXPECT_EQ(got[0].id, *first);  // stale by now: the asker drops it
    EXPECT_EQ(titles(got[0]), std::vector<std::string>{"Kukushka"});
    EXPECT_EQ(got[1].id, *newest);
    EXPECT_EQ(titles(got[1]), std::vector<std::string>{"Beskonechnost"});
    EXPECT_EQ(answers(3, 300ms).size(), 2U) << "the middle query is never sent";
}

TEST_F(LinkTest, ADatabaseThatDoesNotAnswerInTimeIsGivenUpAndTheNextQueryGoesOut) {
    LinkOptions quick = options();
    quick.searchTimeout = 300ms;
    link_.emplace(*player_, quick);
    ASSERT_TRUE(connect(database()).found);
    {
        Stopped still(*link_->databaseHandle());
        const auto first = link_->ask("KIN", 1);
        const auto got = answers(1);
        ASSERT_EQ(got.size(), 1U);
        EXPECT_EQ(got[0].id, *first);
        EXPECT_FALSE(got[0].answered);
        EXPECT_FALSE(got[0].rows.has_value());
    }
    const auto next = link_->ask("aria", 1);
    const auto got = answers(2);
    ASSERT_EQ(got.size(), 2U);
    EXPECT_EQ(got[1].id, *next);
    EXPECT_TRUE(got[1].answered);
    EXPECT_EQ(titles(got[1]), std::vector<std::string>{"Beskonechnost"});
}

TEST_F(LinkTest, AHangingDatabaseDoesNotHoldTheNextConnectionAndStillHearsItIsDropped) {
    ASSERT_TRUE(connect(database()).found);
    const ports::Handle first = *link_->databaseHandle();
    std::optional<DatabaseOutcome> outcome;
    {
        Stopped still(first);
        const auto before = std::chrono::steady_clock::now();
        link_->connectDatabase(database(), [&](const DatabaseOutcome& o) { outcome = o; });
        // Telling the old database goes on without the caller: far less than its time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 300ms);
    }
    drive();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->found);
    EXPECT_NE(*link_->databaseHandle(), first);
    EXPECT_TRUE(waitGone(first));
}

TEST_F(LinkTest, ASecondConnectionEndsTheFirstDatabaseAndClosingEndsTheLast) {
    ASSERT_TRUE(connect(database()).found);
    const ports::Handle first = *link_->databaseHandle();
    ASSERT_TRUE(connect(database()).found);
    const ports::Handle second = *link_->databaseHandle();
    EXPECT_NE(first, second);
    EXPECT_TRUE(waitGone(first));
    EXPECT_TRUE(ports::portExists(PortFolder::forUser(), second));
    EXPECT_EQ(starts().size(), 2U);

    EXPECT_TRUE(link_->search("aria", 1));
    EXPECT_EQ(rows.size(), 1U);
    link_.reset();
    EXPECT_TRUE(waitGone(second));
}

TEST_F(LinkTest, AMissingDatabaseIsReportedAtOnceAndTheAreaIsStillMade) {
    std::filesystem::remove(programs_ / "vault");
    const auto start = std::chrono::steady_clock::now();
    const DatabaseOutcome outcome = connect(database());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(outcome.found);
    EXPECT_TRUE(outcome.sharedAreaError.empty());
    EXPECT_FALSE(link_->search("kino", 1));
    EXPECT_TRUE(log.contains("cannot start"));
    const auto none = link_->results(0);
    ASSERT_TRUE(none.has_value()) << "the area is there";
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(link_->results(15001).has_value());
}

TEST_F(LinkTest, ADatabaseThatNeverOpensItsPortIsGivenUpAndEnded) {
    std::filesystem::remove(programs_ / "vault");
    std::ofstream(programs_ / "vault") << "#!/bin/sh\nexec sleep 30\n";
    std::filesystem::permissions(programs_ / "vault", std::filesystem::perms::owner_all);
    LinkOptions quick = options();
    quick.startPolls = 10;
    link_.emplace(*player_, quick);
    const DatabaseOutcome outcome = connect(database());
    EXPECT_FALSE(outcome.found);
    EXPECT_FALSE(link_->databaseConnected());
}

TEST_F(LinkTest, ASharedAreaThatCannotBeMadeIsReported) {
    LinkOptions odd = options();
    odd.sharedAreaName = "/no/slashes/allowed";
    link_.emplace(*player_, odd);
    const DatabaseOutcome outcome = connect(database());
    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(outcome.sharedAreaError, "Ошибка: hMapFile=0!");
    EXPECT_FALSE(link_->search("kino", 1));
}

TEST_F(LinkTest, AGeneratorThatAnswersThePingIsReusedAndAGoneOneStartedAgain) {
    EXPECT_EQ(generator(), GeneratorOutcome::Started);
    ASSERT_TRUE(link_->generatorHandle());
    EXPECT_EQ(generator(), GeneratorOutcome::Reused);
    ASSERT_EQ(starts().size(), 1U);
    EXPECT_EQ(starts()[0], (std::vector<std::string>{"rotagen", database()}));

    const ports::Handle first = *link_->generatorHandle();
    ::kill(static_cast<pid_t>(first >> 8), SIGTERM);
    ASSERT_TRUE(waitGone(first));
    EXPECT_EQ(generator(), GeneratorOutcome::Started);
    EXPECT_EQ(starts().size(), 2U);

    std::filesystem::remove(programs_ / "rotagen");
    ::kill(static_cast<pid_t>(*link_->generatorHandle() >> 8), SIGTERM);
    ASSERT_TRUE(waitGone(*link_->generatorHandle()));
    EXPECT_EQ(generator(), GeneratorOutcome::NotStarted);
}

TEST_F(LinkTest, TheDatabaseProgramIsStartedWithoutArguments) {
    std::string error;
    EXPECT_TRUE(link_->openDatabaseProgram(error));
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (starts().empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(starts(), (std::vector<std::vector<std::string>>{{"vault"}}));
    std::filesystem::remove(programs_ / "vault");
    EXPECT_FALSE(link_->openDatabaseProgram(error));
    EXPECT_NE(error.find("cannot start"), std::string::npos);
}

}  // namespace
}  // namespace noctiva::companions::link
