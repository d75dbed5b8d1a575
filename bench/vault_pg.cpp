// The music library on a PostgreSQL server, run under scripts/with-postgres.sh (which names the
// server in NOCTIVA_PG_URI):
// - one keystroke's query on 100,000 tracks (typing artists and titles letter by letter, as the
//   player's quick search sends them), with its median and 99th percentile: the store's own
//   query, and the same keystrokes answered from the search server's index in memory;
// - a first scan of 10,000 tagged MP3 files into the server's store and into a library file,
//   and the same records stored in the scanner's batches without the reading, to show the
//   stores' own share.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "companions/vault/pg_connection.hpp"
#include "companions/vault/pg_store.hpp"
#include "companions/vault/scanner.hpp"
#include "companions/vault/search_index.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "timing.hpp"

namespace {

namespace fs = std::filesystem;
using namespace noctiva::companions::vault;
using noctiva::bench::Clock;
using noctiva::bench::MillisecondsSince;
using noctiva::bench::Percentile;

constexpr int kLibrarySize = 100'000;
constexpr int kScanFiles = 10'000;

// A database of its own on the benchmark's server; empty string without a server.
std::string freshDatabase(const std::string& name) {
    const char* server = std::getenv("NOCTIVA_PG_URI");
    if (server == nullptr) {
        return {};
    }
    const std::string maintenance = server;
    pg::Connection admin(pg::parseTarget(maintenance));
    admin.exec(("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str());
    admin.exec(("CREATE DATABASE " + name).c_str());
    return maintenance.substr(0, maintenance.rfind('/') + 1) + name;
}

// Names made of syllables, Latin and Cyrillic, so that prefixes spread as in a real library.
std::string syllables(unsigned seed, int count, bool cyrillic) {
    static const std::vector<std::string> latin = {"ka", "lo", "mi", "ne", "ro", "sa", "ti",
                                                   "va", "be", "do", "fu", "gi", "ha", "jo"};
    static const std::vector<std::string> russian = {"ка", "ло", "ми", "не", "ро", "са", "ти",
                                                     "ва", "бе", "до", "жу", "зи", "ха", "ё"};
    const auto& pool = cyrillic ? russian : latin;
    std::string word;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245U + 12345U;
        word += pool[(seed >> 16) % pool.size()];
    }
    return word;
}

TrackRecord libraryTrack(int i) {
    const bool cyrillic = i % 3 == 0;
    const auto artistNo = static_cast<unsigned>(i % 4000);
    TrackRecord record;
    record.path = "/music/" + std::to_string(artistNo) + "/" + std::to_string(i) + ".mp3";
    record.artist = syllables(artistNo, 2, cyrillic) + " " + syllables(artistNo + 7, 3, cyrillic);
    record.title = syllables(static_cast<unsigned>(i), 3, cyrillic) + " " +
                   syllables(static_cast<unsigned>(i) * 31, 2, cyrillic);
    record.album = syllables(artistNo * 13 + static_cast<unsigned>(i % 5), 3, cyrillic);
    record.year = std::to_string(1960 + i % 60);
    record.genre = i % 2 == 0 ? "Pop" : "Rock";
    record.durationMs = 120'000 + (i * 7919) % 300'000;
    record.kind = "mp3";
    record.sizeBytes = 4'000'000 + i;
    record.mtimeNs = 1'700'000'000'000'000'000 + i;
    return record;
}

struct QueryLibrary {
    std::unique_ptr<Store> store;
    std::vector<std::pair<SearchField, std::string>> keystrokes;
};

QueryLibrary& queryLibrary() {
    static QueryLibrary library = [] {
        QueryLibrary made;
        const std::string uri = freshDatabase("bench_vault_query");
        if (uri.empty()) {
            return made;
        }
        made.store = openPgStore(uri);
        std::vector<TrackRecord> batch;
        for (int i = 0; i < kLibrarySize; ++i) {
            batch.push_back(libraryTrack(i));
            if (batch.size() == 5000) {
                made.store->upsert(batch);
                batch.clear();
            }
        }
        pg::Connection(pg::parseTarget(uri)).exec("VACUUM ANALYZE vault_tracks");
        // Artists and titles of the library typed letter by letter, two words and all.
        for (const int i : {0, 1, 2, 3, 4, 5, 10, 11, 12, 4001, 7777, 12345}) {
            const TrackRecord track = libraryTrack(i);
            for (const auto& [field, text] : {std::pair{SearchField::Artist, track.artist},
                                              std::pair{SearchField::Title, track.title}}) {
                std::string typed;
                std::size_t pos = 0;
                while (pos < text.size()) {
                    std::size_t length = 1;
                    while (pos + length < text.size() &&
                           (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80) {
                        ++length;
                    }
                    typed += text.substr(pos, length);
                    pos += length;
                    made.keystrokes.emplace_back(field, typed);
                }
            }
        }
        return made;
    }();
    return library;
}

// The spread of the per-keystroke times, and how many records a keystroke found.
void reportKeystrokes(benchmark::State& state, const std::vector<double>& millis,
                      std::size_t results) {
    state.counters["queries"] = static_cast<double>(millis.size());
    state.counters["p50_ms"] = Percentile(millis, 0.50);
    state.counters["p99_ms"] = Percentile(millis, 0.99);
    state.counters["max_ms"] = Percentile(millis, 1.0);
    state.counters["results_per_query"] =
        static_cast<double>(results) / static_cast<double>(millis.size());
}

void BM_KeystrokeQuery100k(benchmark::State& state) {
    QueryLibrary& library = queryLibrary();
    if (!library.store) {
        state.SkipWithError("run under scripts/with-postgres.sh");
        return;
    }
    std::vector<double> millis;
    std::vector<double> firstLetterMillis;  // the broadest queries, shown apart
    std::vector<double> laterMillis;
    std::size_t results = 0;
    for (auto _ : state) {
        for (const auto& [field, text] : library.keystrokes) {
            const auto start = Clock::now();
            const auto found = library.store->search(field, text, kMaxResults);
            const double took = MillisecondsSince(start);
            millis.push_back(took);
            const auto letters = std::count_if(text.begin(), text.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            });
            (letters == 1 ? firstLetterMillis : laterMillis).push_back(took);
            results += found.size();
        }
    }
    state.counters["first_letter_p99_ms"] = Percentile(firstLetterMillis, 0.99);
    state.counters["later_p99_ms"] = Percentile(laterMillis, 0.99);
    reportKeystrokes(state, millis, results);
}
BENCHMARK(BM_KeystrokeQuery100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same keystrokes as the database's search server answers them: the library's revision read
// from the server (one round trip, to know the index is current), the search in the index held
// in memory, and the answer records copied out as into the shared area. The store's own query
// time stays above (BM_KeystrokeQuery100k); reading the index once is reported as build_ms.
void BM_KeystrokeIndexed100k(benchmark::State& state) {
    QueryLibrary& library = queryLibrary();
    if (!library.store) {
        state.SkipWithError("run under scripts/with-postgres.sh");
        return;
    }
    const auto buildStart = Clock::now();
    const SearchIndex index = SearchIndex::build(*library.store);
    const double buildMs = MillisecondsSince(buildStart);
    std::vector<noctiva::playlists::M3uRecord> area(kMaxResults);
    std::vector<double> millis;
    std::size_t results = 0;
    for (auto _ : state) {
        for (const auto& [field, text] : library.keystrokes) {
            const auto start = Clock::now();
            if (library.store->revision() != index.revision()) {
                state.SkipWithError("the library changed under the benchmark");
                return;
            }
            std::size_t n = 0;
            for (const std::uint32_t position : index.search(field, text, kMaxResults)) {
                if (const auto* record = index.record(position)) {
                    area[n++] = *record;
                }
            }
            benchmark::DoNotOptimize(area.data());
            millis.push_back(MillisecondsSince(start));
            results += n;
        }
    }
    state.counters["build_ms"] = buildMs;
    reportKeystrokes(state, millis, results);
}
BENCHMARK(BM_KeystrokeIndexed100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// 10,000 one-second MP3 files with their own ID3v1 tags, made once, removed at exit.
class ScanFolder {
  public:
    ScanFolder() {
        folder_ = (fs::temp_directory_path() / ("noctiva-bench-vault-" + std::to_string(getpid())))
                      .string();
        fs::create_directories(folder_);
        const std::string audio = noctiva::bench::EncodeSineMp3(folder_ + "/master.mp3", 1);
        fs::remove(folder_ + "/master.mp3");
        if (audio.empty()) {
            return;
        }
        for (int i = 0; i < kScanFiles; ++i) {
            const std::string sub = folder_ + "/" + std::to_string(i / 500);
            fs::create_directories(sub);
            std::ofstream(sub + "/" + std::to_string(i) + ".mp3", std::ios::binary)
                << audio << noctiva::bench::NumberedId3v1Tag(i);
        }
        ready_ = true;
    }
    ~ScanFolder() {
        std::error_code error;
        fs::remove_all(folder_, error);
        fs::remove_all(storesFolder(), error);
    }
    // Where the benchmark's library files go, beside the scanned folder rather than in it.
    [[nodiscard]] std::string storesFolder() const { return folder_ + "-stores"; }
    ScanFolder(const ScanFolder&) = delete;
    ScanFolder& operator=(const ScanFolder&) = delete;
    [[nodiscard]] const std::string& path() const { return folder_; }
    [[nodiscard]] bool ready() const { return ready_; }

  private:
    std::string folder_;
    bool ready_ = false;
};

ScanFolder& scanFolder() {
    static ScanFolder folder;
    return folder;
}

// Arg 0: a library file; 1: the server.
std::unique_ptr<Store> emptyStore(int kind, const std::string& name) {
    if (kind == 0) {
        fs::create_directories(scanFolder().storesFolder());
        const std::string file = scanFolder().storesFolder() + "/" + name + ".dfs";
        fs::remove(file);
        return std::make_unique<SqliteStore>(file);
    }
    const std::string uri = freshDatabase("bench_vault_" + name);
    return uri.empty() ? nullptr : openPgStore(uri);
}

void BM_FirstScan10k(benchmark::State& state) {
    if (!scanFolder().ready()) {
        state.SkipWithError("ffmpeg could not make the files");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto store = emptyStore(static_cast<int>(state.range(0)), "scan");
        if (!store) {
            state.SkipWithError("run under scripts/with-postgres.sh");
            return;
        }
        store->addFolder(scanFolder().path());
        state.ResumeTiming();
        const ScanResult result = scanFolders(*store, {scanFolder().path()});
        benchmark::DoNotOptimize(result);
        if (result.counts.read != static_cast<std::size_t>(kScanFiles)) {
            state.SkipWithError("not every file was read");
            return;
        }
    }
    state.SetLabel(state.range(0) == 0 ? "library file" : "PostgreSQL");
}
BENCHMARK(BM_FirstScan10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The store's share of a first scan: the same number of records in the scanner's batches.
void BM_StoreBatches10k(benchmark::State& state) {
    std::vector<TrackRecord> records;
    records.reserve(kScanFiles);
    for (int i = 0; i < kScanFiles; ++i) {
        records.push_back(libraryTrack(i));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto store = emptyStore(static_cast<int>(state.range(0)), "batches");
        if (!store) {
            state.SkipWithError("run under scripts/with-postgres.sh");
            return;
        }
        state.ResumeTiming();
        const std::size_t kBatch = ScanOptions{}.batchSize;
        for (std::size_t first = 0; first < records.size(); first += kBatch) {
            store->upsert(
                std::span(records).subspan(first, std::min(kBatch, records.size() - first)));
        }
    }
    state.SetLabel(state.range(0) == 0 ? "library file" : "PostgreSQL");
}
BENCHMARK(BM_StoreBatches10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
