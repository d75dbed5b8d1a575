// One keystroke of the quick search on a library of 100,000 tracks: the player writes the query,
// sends it to the database's search server, the server searches, writes up to 15,000 result
// records to the shared area and sends the player their count, and the player reads them back
// as result rows, all before the player's send returns. The server runs on a thread of its own
// over a library held in memory, or in the SQLite file the database program keeps, and answers
// from its index of that library, read before the first timed keystroke (the index's reading is
// reported apart as "index_build_ms", and the heap it holds by BM_IndexMemory). Reported: the mean,
// the 99th percentile as "p99_ms", and the processor time of both sides a keystroke as "cpu_ms".
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "companion_programs/memory_store.hpp"
#include "companions/ports/port.hpp"
#include "companions/ports/shared_area.hpp"
#include "companions/vault/search_index.hpp"
#include "companions/vault/search_server.hpp"
#include "playlists/found_track.hpp"
#include "timing.hpp"

namespace {

namespace ports = noctiva::companions::ports;
namespace vault = noctiva::companions::vault;
using noctiva::bench::Clock;
using noctiva::bench::MillisecondsSince;

constexpr int kLibrary = 100000;

// One track in five is by an artist whose name starts with "common", so that "common" finds
// more than the 15,000 results the area holds; the others spread over a thousand artists.
noctiva::test::MemoryStore makeLibrary() {
    std::vector<vault::TrackRecord> tracks;
    tracks.reserve(kLibrary);
    for (int i = 0; i < kLibrary; ++i) {
        vault::TrackRecord track;
        track.artist = (i % 5 == 0 ? "Common Band " : "Artist ") + std::to_string(i % 1000);
        track.title = "Song number " + std::to_string(i);
        track.album = "Album " + std::to_string(i % 300);
        track.path =
            "/srv/music/artist " + std::to_string(i % 1000) + "/song " + std::to_string(i) + ".mp3";
        track.durationMs = 180000 + i % 120000;
        tracks.push_back(std::move(track));
    }
    return noctiva::test::MemoryStore(std::move(tracks));
}

noctiva::test::MemoryStore& library() {
    static noctiva::test::MemoryStore store = makeLibrary();
    return store;
}

// The library as the database program keeps it: an SQLite file, made once per run.
vault::Store& sqliteLibrary() {
    // The file's folder goes when the run ends; the store is closed before it.
    struct Library {
        std::filesystem::path folder;
        std::unique_ptr<vault::Store> store;
        Library() {
            std::string name = "/tmp/ncl-XXXXXX";
            if (mkdtemp(name.data()) == nullptr) {
                std::abort();
            }
            folder = name;
            store = vault::openStore((folder / "Vault.dfs").string());
            std::vector<vault::TrackRecord> tracks;
            library().forEachTrack([&](const vault::TrackRecord& t) { tracks.push_back(t); });
            store->upsert(tracks);
        }
        ~Library() {
            store.reset();
            std::filesystem::remove_all(folder);
        }
    };
    static Library made;
    return *made.store;
}

// A library of just the 15,000 tracks "common" finds: what the link itself costs, with next to
// no searching.
noctiva::test::MemoryStore& canned() {
    static noctiva::test::MemoryStore store(
        library().search(vault::SearchField::Artist, "common", 15000));
    return store;
}

void keystroke(benchmark::State& state, vault::Store& library, const char* text,
               std::size_t expected) {
    std::string folderPath = "/tmp/ncb-XXXXXX";
    if (mkdtemp(folderPath.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const ports::PortFolder folder(folderPath);
    const std::string areaName = "/noctiva-bench-" + std::to_string(getpid());
    std::size_t shown = 0;
    ports::SharedArea area(areaName);
    ports::Port player(folder, "TForm1", "Noctiva", [&](const ports::Message& m) {
        if (m.msg == ports::MSG_SEARCH) {
            // As the player's link reads them: each record checked and made a row, no copy of
            // the whole answer.
            std::vector<noctiva::playlists::FoundTrack> rows;
            rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(m.wParam, 0)));
            area.readResults(m.wParam, [&](const noctiva::playlists::M3uRecord& record) {
                rows.push_back(noctiva::playlists::foundTrackOf(record));
            });
            shown = rows.size();
            benchmark::DoNotOptimize(rows.data());
        }
        return 0;
    });
    std::atomic<bool> stop{false};
    std::promise<ports::Handle> ready;
    vault::HiddenServerOptions options;
    options.folder = folder;
    options.sharedAreaName = areaName;
    options.stop = &stop;
    options.ready = [&](ports::Handle handle) { ready.set_value(handle); };
    auto server = std::async(std::launch::async, [&] {
        return vault::runHiddenServer(library, player.handle(), options);
    });
    const ports::Handle database = ready.get_future().get();
    // The first search reads the library into the server's index; the keystrokes after it are
    // what the operator waits for.
    const auto buildStart = Clock::now();
    area.writeQuery(text);
    if (!player.send(database, {ports::MSG_SEARCH, 1, 0}, std::chrono::seconds(60))) {
        state.SkipWithError("the first search did not come back");
    }
    const double buildMs = MillisecondsSince(buildStart);

    std::vector<double> times;
    const double cpuBefore = noctiva::bench::ProcessCpuSeconds();
    for (auto _ : state) {
        const auto start = Clock::now();
        area.writeQuery(text);
        const auto answer = player.send(database, {ports::MSG_SEARCH, 1, 0});
        times.push_back(MillisecondsSince(start));
        if (!answer || shown != expected) {
            state.SkipWithError("the search did not come back whole");
            break;
        }
    }
    const double cpu = (noctiva::bench::ProcessCpuSeconds() - cpuBefore) * 1e3;
    stop = true;
    server.wait();
    ::shm_unlink(areaName.c_str());
    std::filesystem::remove_all(folderPath);
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
        state.counters["results"] = static_cast<double>(expected);
        // Both sides' processor time a keystroke, which a busy machine does not inflate.
        state.counters["cpu_ms"] = cpu / static_cast<double>(times.size());
        state.counters["index_build_ms"] = buildMs;
    }
}

// The link's part of a full answer: 15,000 records written, sent for, read back as rows.
void BM_Keystroke15000_Link(benchmark::State& state) {
    keystroke(state, canned(), "common", 15000);
}
// The same with the search through the in-memory library of 100,000 tracks.
void BM_Keystroke15000_MemoryLibrary(benchmark::State& state) {
    keystroke(state, library(), "common", 15000);
}
// The same through the SQLite library the database program keeps.
void BM_Keystroke15000_SqliteLibrary(benchmark::State& state) {
    keystroke(state, sqliteLibrary(), "common", 15000);
}
void BM_Keystroke100_SqliteLibrary(benchmark::State& state) {
    keystroke(state, sqliteLibrary(), "artist 123", 100);
}
// A narrow query: one artist's hundred tracks.
void BM_Keystroke100_MemoryLibrary(benchmark::State& state) {
    keystroke(state, library(), "artist 123", 100);
}

// What the server's index of the 100,000-track library holds on the heap, as "index_mb".
void BM_IndexMemory(benchmark::State& state) {
    vault::Store& store = library();
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        const vault::SearchIndex index = vault::SearchIndex::build(store);
        const std::size_t after = mallinfo2().uordblks;
        benchmark::DoNotOptimize(index.size());
        state.counters["index_mb"] = static_cast<double>(after - before) / 1e6;
        state.counters["tracks"] = static_cast<double>(index.size());
    }
}

BENCHMARK(BM_IndexMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Keystroke15000_Link)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_Keystroke15000_MemoryLibrary)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_Keystroke100_MemoryLibrary)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_Keystroke15000_SqliteLibrary)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_Keystroke100_SqliteLibrary)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
