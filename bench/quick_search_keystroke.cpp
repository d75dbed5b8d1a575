// What one keystroke of the quick search costs the window's thread: the query is handed to the
// link's searching thread and the keystroke returns; the answer comes later. Timed on the asking
// thread alone, against the database's search server running (on a thread of its own, over a
// library of 20,000 tracks held in memory) and against a server that is there but does not
// answer (a port that takes the connection and never reads it, as a stopped process does).
// Reported: the mean and "p99_us" of the ask itself, and with the live server "answer_ms", the
// mean time from the keystroke until its rows were read and handed back.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "companion_programs/memory_store.hpp"
#include "companions/link/search_worker.hpp"
#include "companions/ports/port.hpp"
#include "companions/ports/shared_area.hpp"
#include "companions/vault/search_server.hpp"
#include "timing.hpp"

namespace {

namespace link = noctiva::companions::link;
namespace ports = noctiva::companions::ports;
namespace vault = noctiva::companions::vault;
using noctiva::bench::Clock;

constexpr int kLibrary = 20000;

noctiva::test::MemoryStore& library() {
    static noctiva::test::MemoryStore store = [] {
        std::vector<vault::TrackRecord> tracks;
        tracks.reserve(kLibrary);
        for (int i = 0; i < kLibrary; ++i) {
            vault::TrackRecord track;
            track.artist = "Artist " + std::to_string(i % 200);
            track.title = "Song number " + std::to_string(i);
            track.path = "/srv/music/" + std::to_string(i % 200) + "/" + std::to_string(i) + ".mp3";
            track.durationMs = 180000 + i % 120000;
            tracks.push_back(std::move(track));
        }
        return noctiva::test::MemoryStore(std::move(tracks));
    }();
    return store;
}

// A private port folder and shared area for one benchmark, removed after it.
struct Scene {
    std::string folderPath = "/tmp/ncq-XXXXXX";
    std::string areaName = "/noctiva-keystroke-" + std::to_string(getpid());
    bool made = mkdtemp(folderPath.data()) != nullptr;
    ~Scene() {
        ::shm_unlink(areaName.c_str());
        std::filesystem::remove_all(folderPath);
    }
};

// The answers the searching thread hands back, as the window's queue would hold them.
struct Answers {
    std::mutex mutex;
    std::condition_variable cv;
    std::uint64_t lastId = 0;
    std::size_t rows = 0;
    void take(link::SearchAnswer answer) {
        const std::lock_guard lock(mutex);
        lastId = answer.id;
        rows = answer.rows ? answer.rows->size() : 0;
        cv.notify_all();
    }
};

void BM_KeystrokeLiveServer(benchmark::State& state) {
    Scene scene;
    if (!scene.made) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const ports::PortFolder folder(scene.folderPath);
    auto area = std::make_shared<ports::SharedArea>(scene.areaName);
    // The player's port: the server tells it the count before it answers, and the window's
    // thread (here, this one) serves it between keystrokes.
    ports::Port player(folder, "TForm1", "Noctiva", [](const ports::Message&) { return 0; });
    std::atomic<bool> stop{false};
    std::promise<ports::Handle> ready;
    vault::HiddenServerOptions options;
    options.folder = folder;
    options.sharedAreaName = scene.areaName;
    options.stop = &stop;
    options.ready = [&](ports::Handle handle) { ready.set_value(handle); };
    auto server = std::async(std::launch::async, [&] {
        return vault::runHiddenServer(library(), player.handle(), options);
    });
    const link::SearchTarget target{folder, ready.get_future().get(), area,
                                    std::chrono::seconds(10)};
    Answers answers;
    link::SearchWorker worker([&](link::SearchAnswer answer) { answers.take(std::move(answer)); });
    const auto waitFor = [&](std::uint64_t id) {
        for (;;) {
            {
                std::unique_lock lock(answers.mutex);
                if (answers.cv.wait_for(lock, std::chrono::milliseconds(1),
                                        [&] { return answers.lastId == id; })) {
                    return answers.rows;
                }
            }
            pollfd one{player.fd(), POLLIN, 0};
            if (::poll(&one, 1, 0) > 0) {
                player.processPending();
            }
        }
    };
    // The first search reads the library into the server's index.
    worker.ask(1, "artist 17", 1, target);
    const std::size_t expected = waitFor(1);  // "Artist 17" and "Artist 170".."Artist 179"
    if (expected == 0) {
        state.SkipWithError("the first search found nothing");
    }

    std::uint64_t id = 1;
    std::vector<double> asks;
    double answerMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        worker.ask(++id, "artist 17", 1, target);
        asks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        state.PauseTiming();
        const std::size_t rows = waitFor(id);
        answerMs += noctiva::bench::MillisecondsSince(start);
        state.ResumeTiming();
        if (rows != expected) {
            state.SkipWithError("the answer did not come back whole");
            break;
        }
    }
    stop = true;
    server.wait();
    if (!asks.empty()) {
        state.counters["p99_us"] = noctiva::bench::Percentile(asks, 0.99);
        state.counters["answer_ms"] = answerMs / static_cast<double>(asks.size());
        state.counters["results"] = static_cast<double>(expected);
    }
}

void BM_KeystrokeStoppedServer(benchmark::State& state) {
    Scene scene;
    if (!scene.made) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const ports::PortFolder folder(scene.folderPath);
    auto area = std::make_shared<ports::SharedArea>(scene.areaName);
    // Takes connections (the kernel's backlog) and never reads them: nobody serves it.
    ports::Port silent(folder, "TVault_main_window", "DatabaseWindow",
                       [](const ports::Message&) { return 0; });
    const link::SearchTarget target{folder, silent.handle(), area, std::chrono::seconds(1)};
    Answers answers;
    std::vector<double> asks;
    {
        link::SearchWorker worker(
            [&](link::SearchAnswer answer) { answers.take(std::move(answer)); });
        std::uint64_t id = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            worker.ask(++id, "artist 17", 1, target);
            asks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }  // waits for the query on its way to be given up
    if (!asks.empty()) {
        state.counters["p99_us"] = noctiva::bench::Percentile(asks, 0.99);
    }
}

BENCHMARK(BM_KeystrokeLiveServer)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_KeystrokeStoppedServer)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
