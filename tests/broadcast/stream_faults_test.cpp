// The stream against servers that fail in the ways a station meets, each a fake on loopback: the
// time it takes the stream to notice and to come back, and what it tells the operator.
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "broadcast/air_outputs.hpp"
#include "broadcast_helpers.hpp"
#include "fake_icecast.hpp"

namespace noctiva::broadcast {
namespace {

using namespace std::chrono_literals;
using test::FakeIcecast;
using Time = std::chrono::steady_clock::time_point;

double secondsBetween(Time from, Time to) {
    return std::chrono::duration<double>(to - from).count();
}

enum class Server { StopsReading, Mute, BusyMount, ClosedPort, Restarts };

struct Case {
    const char* name;
    Server server;
    std::set<std::string> messages;  // what the operator is told
    std::vector<int> waits;          // the first waits between attempts, in seconds
    // For a server that lets the source in again: the latest second, after it became ready
    // again, at which it may have the source back.
    std::optional<double> backWithin;
};

// What one case saw.
struct Outcome {
    std::set<std::string> messages;
    std::vector<int> waits;  // each new wait the stream announced
    std::vector<Time> logins;
    std::vector<std::string> titles;
    std::optional<Time> ready;  // when the server became ready for a new login
    double longestPump = 0;     // seconds the reader of the air spent in one pump()
    std::uint64_t tapDropped = 0;
    std::uint64_t loggerLost = 0;
    std::string loggerError;
};

// The air rendered offline in real time, 20 ms at a time, into a stream to `port` and a logger,
// watching the stream's state, until `done` says so or `limit` passes.
Outcome run(int port, const std::string& logFolder, double limit,
            const std::function<bool(const Outcome&, double elapsed)>& done,
            const std::function<void(double elapsed, Outcome&)>& act = {}) {
    constexpr int kRate = 44100;
    Outcome outcome;
    audio::AudioSystem system;
    EXPECT_TRUE(system.init(audio::DeviceSettings{audio::Backend::Offline, 1, kRate, 30}));
    test::ToneStream tone;
    tone.open(system);
    AirOutputSettings settings;
    settings.stream = StreamSettings{};
    settings.stream->host = "127.0.0.1";
    settings.stream->port = port;
    settings.stream->mount = "/live";
    settings.stream->password = "hackme";
    settings.logger = LoggerSettings{logFolder, Codec::Vorbis, 64, 0};
    base::RealClock clock;
    {
        AirOutputs outputs(system, clock, settings, false);
        // As the window does at its start, before anything is on air; then one entry, told
        // twice.
        outputs.setTitle("", "");
        outputs.setTitle("Noctiva", "Fault table");
        outputs.setTitle("Noctiva", "Fault table");
        std::vector<float> block(2 * kRate / 50);
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0;; ++i) {
            const double elapsed = secondsBetween(begin, std::chrono::steady_clock::now());
            if (elapsed > limit || done(outcome, elapsed)) {
                break;
            }
            if (act) {
                act(elapsed, outcome);
            }
            EXPECT_TRUE(system.render(block.data(), kRate / 50));
            const auto before = std::chrono::steady_clock::now();
            outputs.pump();
            outcome.longestPump = std::max(
                outcome.longestPump, secondsBetween(before, std::chrono::steady_clock::now()));
            const AirOutputsStatus status = outputs.status();
            if (status.stream.state == StreamState::Retrying) {
                outcome.messages.insert(status.stream.message);
                if (outcome.waits.empty() || outcome.waits.back() != status.stream.retrySeconds) {
                    outcome.waits.push_back(status.stream.retrySeconds);
                }
            }
            std::this_thread::sleep_until(begin + (i + 1) * 20ms);
        }
        outputs.close();
        const AirOutputsStatus status = outputs.status();
        outcome.tapDropped = status.tapDroppedFrames;
        outcome.loggerLost = status.loggerLostFrames;
        outcome.loggerError = status.loggerError;
    }
    return outcome;
}

TEST(StreamFaults, NoticedInTimeRetriedSoonAndToldAsTheyAre) {
    const Case cases[] = {
        // Nothing could be sent for 5 s: dropped, and back a second later.
        {"server stops reading",
         Server::StopsReading,
         {"сервер перестал принимать поток"},
         {1},
         9.0},
        // The login is not answered for 5 s: given up, and the host (which took the
        // connection) tried again soon.
        {"server takes the connection and never answers",
         Server::Mute,
         {"сервер не ответил на вход источника"},
         {1, 2},
         {}},
        {"mount busy", Server::BusyMount, {"точка монтирования занята"}, {1, 2, 4, 5}, {}},
        {"port closed", Server::ClosedPort, {"сервер не отвечает (порт закрыт)"}, {1, 2, 4, 5}, {}},
        // Away for 8.5 s: the waits stop growing at 5 s, so the stream is back within 5 s of
        // the server (plus the time of a login).
        {"server restarts",
         Server::Restarts,
         {"соединение разорвано", "сервер не отвечает (порт закрыт)"},
         {1, 2, 4, 5},
         6.5},
    };
    // The cases run side by side: each takes the seconds it measures.
    std::vector<std::unique_ptr<noctiva::test::TempDir>> folders;
    std::vector<std::unique_ptr<FakeIcecast>> servers;
    std::vector<Outcome> outcomes(std::size(cases));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        folders.push_back(std::make_unique<noctiva::test::TempDir>());
        const std::string logFolder = folders.back()->path() + "/";
        switch (c.server) {
            case Server::StopsReading:
                servers.push_back(std::make_unique<FakeIcecast>(FakeIcecast::Mode::StopsReading));
                break;
            case Server::Mute:
                servers.push_back(std::make_unique<FakeIcecast>(FakeIcecast::Mode::Mute));
                break;
            case Server::BusyMount:
                servers.push_back(std::make_unique<FakeIcecast>(FakeIcecast::Mode::BusyMount));
                break;
            case Server::Restarts:
                servers.push_back(std::make_unique<FakeIcecast>(FakeIcecast::Mode::Healthy));
                break;
            case Server::ClosedPort:
                servers.push_back(nullptr);
                break;
        }
        FakeIcecast* server = servers.back().get();
        const int port = server != nullptr ? server->port() : test::closedPort();
        Outcome& outcome = outcomes[i];
        threads.emplace_back([&c, &outcome, server, port, logFolder] {
            switch (c.server) {
                case Server::StopsReading:
                    outcome = run(port, logFolder, 15, [server](const Outcome&, double) {
                        return server->logins().size() >= 2;
                    });
                    break;
                case Server::Mute:
                    // Two logins given up, each after 5 s, and the third begun.
                    outcome = run(port, logFolder, 14,
                                  [](const Outcome& o, double) { return o.waits.size() >= 2; });
                    break;
                case Server::BusyMount:
                    // Five attempts: four waits.
                    outcome = run(port, logFolder, 20, [server](const Outcome&, double) {
                        return server->attempts().size() >= 5;
                    });
                    break;
                case Server::ClosedPort:
                    // Long enough for a wait after the first 5 s one.
                    outcome =
                        run(port, logFolder, 14, [](const Outcome&, double) { return false; });
                    break;
                case Server::Restarts: {
                    std::optional<double> downAt;
                    outcome = run(
                        port, logFolder, 25,
                        [server](const Outcome& o, double) {
                            return o.ready && server->logins().size() >= 2;
                        },
                        [server, &downAt](double elapsed, Outcome& o) {
                            if (!downAt && !server->logins().empty() && elapsed > 1) {
                                server->shutDown();
                                downAt = elapsed;
                            } else if (downAt && !o.ready && elapsed > *downAt + 8.5) {
                                server->startAgain();
                                o.ready = std::chrono::steady_clock::now();
                            }
                        });
                    break;
                }
            }
            if (server != nullptr) {
                outcome.logins = server->logins();
                outcome.titles = server->titles();
                if (c.server == Server::StopsReading && !outcome.logins.empty()) {
                    // It stopped reading as soon as the source was in.
                    outcome.ready = outcome.logins.front();
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(o.messages, c.messages);
        ASSERT_GE(o.waits.size(), c.waits.size());
        EXPECT_EQ(std::vector<int>(o.waits.begin(), o.waits.begin() + c.waits.size()), c.waits);
        EXPECT_LE(*std::max_element(o.waits.begin(), o.waits.end()), 5);
        if (c.backWithin) {
            ASSERT_TRUE(o.ready);
            const auto back = std::find_if(o.logins.begin(), o.logins.end(),
                                           [&](Time t) { return t > *o.ready; });
            ASSERT_NE(back, o.logins.end()) << "the stream did not come back";
            const double after = secondsBetween(*o.ready, *back);
            EXPECT_LE(after, *c.backWithin);
            if (c.server == Server::StopsReading) {
                // Not before five seconds of nothing sent.
                EXPECT_GE(after, 5.0);
            }
        } else {
            EXPECT_TRUE(o.logins.empty());
        }
        // The title once for each connection: never blank, never twice.
        EXPECT_EQ(o.titles,
                  std::vector<std::string>(o.logins.size(), "Noctiva%20%2d%20Fault%20table"));
        // Whatever the server did, the reader of the air never waited for it: the logger has
        // every frame.
        EXPECT_LT(o.longestPump, 2.0);
        EXPECT_EQ(o.tapDropped, 0u);
        EXPECT_EQ(o.loggerLost, 0u);
        EXPECT_EQ(o.loggerError, "");
    }
    // The busy mount: each attempt follows the last by the wait announced.
    const auto busy = std::find_if(std::begin(cases), std::end(cases),
                                   [](const Case& c) { return c.server == Server::BusyMount; });
    const std::vector<Time> attempts = servers[busy - std::begin(cases)]->attempts();
    ASSERT_GE(attempts.size(), 5u);
    const double expected[] = {1, 2, 4, 5};
    for (std::size_t k = 0; k < 4; ++k) {
        const double gap = secondsBetween(attempts[k], attempts[k + 1]);
        EXPECT_GE(gap, expected[k] - 0.1) << "attempt " << k + 1;
        EXPECT_LE(gap, expected[k] + 1.5) << "attempt " << k + 1;
    }
}

}  // namespace
}  // namespace noctiva::broadcast
