// The music library: the first scan of 10,000 tagged MP3 files and a rescan with nothing
// changed (both on every processor), and searches of a 100,000-track library.
//   build/bench/bench_vault_scan --benchmark_filter=Scan     (the scan figures)
//   build/bench/bench_vault_scan --benchmark_filter=Search   (the search figures)
// VAULT_BENCH_FILES sets the number of files scanned (10000 by default).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/user_messages.hpp"
#include "bench_files.hpp"
#include "companions/vault/scanner.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "companions/vault/store.hpp"
#include "media/id3v1.hpp"
#include "media/tag_record.hpp"

namespace {

namespace fs = std::filesystem;
using namespace noctiva::companions::vault;

// Shows nothing and answers no to every question, so writing tags below needs no user.
class NoMessages final : public noctiva::base::UserMessages {
  public:
    void showMessage(std::string_view, std::string_view, noctiva::base::MessageIcon) override {}
    bool askYesNo(std::string_view, std::string_view) override { return false; }
};

// Removes anything left in the folder by an earlier run, so every caller starts from an empty
// folder; each benchmark passes its own name so none wipes another's files.
std::string benchFolder(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    fs::path folder = fs::path(tmp != nullptr ? tmp : "/tmp") / ("noctiva-bench-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

int fileCount() {
    const char* text = std::getenv("VAULT_BENCH_FILES");
    // atoi gives 0 for text that is not a number, and zero or negative counts fall back to 10000:
    // "abc" and "-5" both give 10000.
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 10000;
}

// One short MP3, copied under 100 folders with a tag of its own written by our tag writer:
// Latin and Cyrillic artists, numbered titles.
const std::string& taggedLibrary() {
    // Built once per process by the first benchmark that asks; if ffmpeg fails, the empty string
    // is kept and every later caller skips.
    static const std::string root = [] {
        const std::string folder = benchFolder("library");
        const std::string sample = folder + "/sample.mp3";
        // Makes a one-second 440 Hz mono MP3 at 64 kbit/s, which is then read into memory and
        // copied for every track.
        if (!noctiva::bench::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi",
                                         "-i", "sine=f=440:r=44100:d=1", "-ac", "1", "-c:a",
                                         "libmp3lame", "-b:a", "64k", sample})) {
            return std::string();
        }
        const std::string bytes = noctiva::bench::ReadAll(sample);
        fs::remove(sample);
        const std::vector<std::string> artists = {"Кино",    "Queen",        "Ария",  "ABBA",
                                                  "Земфира", "Depeche Mode", "Сплин", "Metallica"};
        NoMessages messages;
        for (int i = 0; i < fileCount(); ++i) {
            // Spreads the files over 100 subfolders, 100 each for the default 10,000 files, while
            // the artists cycle through the eight names.
            const std::string sub = folder + "/" + std::to_string(i % 100);
            fs::create_directories(sub);
            const std::string path = sub + "/track" + std::to_string(i) + ".mp3";
            std::ofstream(path, std::ios::binary) << bytes;
            noctiva::media::TagRecord tag;
            tag.setMarker("TAG");
            const std::string title = "Песня номер " + std::to_string(i);
            // The widths are the ID3v1 field sizes; the Cyrillic title takes two bytes a letter,
            // so "Песня номер 9999" is 10 × 2 + 2 spaces + 4 digits = 26 bytes and fits in 30.
            noctiva::media::TagRecord::setField(tag.title, 30, title);
            noctiva::media::TagRecord::setField(tag.artist, 30, artists[i % artists.size()]);
            noctiva::media::TagRecord::setField(tag.album, 30, "Album " + std::to_string(i % 300));
            noctiva::media::TagRecord::setField(tag.year, 4, std::to_string(1960 + i % 60));
            // The genre byte cycles from 0 to 147.
            noctiva::media::WriteListTag(path, tag, static_cast<std::uint8_t>(i % 148), messages);
        }
        return folder;
    }();
    return root;
}

void BM_FirstScan(benchmark::State& state) {
    const std::string root = taggedLibrary();
    if (root.empty()) {
        state.SkipWithError("ffmpeg could not make the sample");
        return;
    }
    const std::string db = benchFolder("db") + "/Vault.dfs";
    ScanResult result;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(db);
        fs::remove(db + "-wal");
        // Also removes the SQLite write-ahead and shared-memory files, so every iteration starts
        // from an empty store; this happens while timing is paused.
        fs::remove(db + "-shm");
        SqliteStore store(db);
        state.ResumeTiming();
        result = scanFolders(store, {root});
    }
    state.counters["files"] = static_cast<double>(result.counts.read);
    state.counters["skipped"] = static_cast<double>(result.counts.skipped);
}
// Measured by wall-clock time, so work done on threads other than the benchmark's own is counted.
BENCHMARK(BM_FirstScan)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_RescanUnchanged(benchmark::State& state) {
    const std::string root = taggedLibrary();
    if (root.empty()) {
        state.SkipWithError("ffmpeg could not make the sample");
        return;
    }
    // A folder separate from BM_FirstScan's, so neither benchmark deletes the other's store.
    const std::string db = benchFolder("db-rescan") + "/Vault.dfs";
    SqliteStore store(db);
    // An untimed first scan, so every timed scan finds all files already stored and unchanged.
    scanFolders(store, {root});
    ScanResult result;
    for (auto _ : state) {
        result = scanFolders(store, {root});
    }
    state.counters["unchanged"] = static_cast<double>(result.counts.unchanged);
    state.counters["read"] = static_cast<double>(result.counts.read);
}
BENCHMARK(BM_RescanUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A library of 100,000 records, stored once.
SqliteStore& bigLibrary() {
    static SqliteStore* store = [] {
        // Allocated and never deleted, so the store stays open until the process exits.
        auto* s = new SqliteStore(benchFolder("db-search") + "/Vault.dfs");  // lives to exit
        const std::vector<std::string> artists = {"Кино",    "Queen",        "Ария",  "ABBA",
                                                  "Земфира", "Depeche Mode", "Сплин", "Metallica"};
        std::vector<TrackRecord> batch;
        for (int i = 0; i < 100000; ++i) {
            TrackRecord r;
            r.path = "/music/" + std::to_string(i % 500) + "/track" + std::to_string(i) + ".mp3";
            r.title = "Песня номер " + std::to_string(i);
            // Because 8 divides 1000, the number always determines the name: number n is always
            // paired with artists[n % 8], e.g. "Кино" appears only with multiples of 8 such as
            // "Кино 120".
            r.artist = artists[static_cast<std::size_t>(i) % artists.size()] + " " +
                       std::to_string(i % 1000);
            r.album = "Album " + std::to_string(i % 3000);
            r.year = std::to_string(1960 + i % 60);
            r.genre = "Rock";
            r.comment = i % 3 == 0 ? "Music" : "Advert";
            // Durations run from 60 s to just under 460 s (i = 1 gives 67,919 ms); i * 7919 stays
            // below 800 million for i < 100,000, well within int.
            r.durationMs = 60000 + (i * 7919) % 400000;
            r.kind = "mp3";
            batch.push_back(std::move(r));
            if (batch.size() == 5000) {
                // 100,000 is an exact multiple of 5000, so the twentieth upsert stores the last
                // records and nothing remains in batch after the loop.
                s->upsert(batch);
                batch.clear();
            }
        }
        return s;
    }();
    return *store;
}

void BM_Search(benchmark::State& state, SearchField field, std::string text) {
    SqliteStore& store = bigLibrary();
    std::size_t found = 0;
    for (auto _ : state) {
        found = store.search(field, text, kMaxResults).size();
        benchmark::DoNotOptimize(found);
    }
    // Reports the result count of the last iteration; every iteration runs the same query on the
    // same records.
    state.counters["results"] = static_cast<double>(found);
}
// Each captured case runs a single query, from a single-letter title prefix to narrower texts for
// artist, year and time.
BENCHMARK_CAPTURE(BM_Search, TitleOneLetter, SearchField::Title, "п")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, TitleNarrow, SearchField::Title, "песня 4242")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, ArtistCyrillic, SearchField::Artist, "КИНО 12")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, Year, SearchField::Year, "197")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, Time, SearchField::Time, "03:1")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
