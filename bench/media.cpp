// Costs of what a list does for each file added: the file information with its display name
// (tag and stream header reads) and the duration probe (a decode-only stream opened, measured and
// freed). Run over 1,000 MP3 files that sit in the page cache.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/audio_system.hpp"
#include "bench_files.hpp"
#include "media/file_info.hpp"
#include "media/probe_duration.hpp"

namespace {

namespace fs = std::filesystem;
using namespace noctiva;

constexpr int kFileCount = 1000;

// 1,000 MP3 files of 30 s at 128 kbit/s (with the encoder's ID3v2 tag), each with its own ID3v1
// tag, read once so they are in the page cache; removed at exit.
class Library {
  public:
    Library() {
        folder_ = (fs::temp_directory_path() / ("noctiva-bench-media-" + std::to_string(getpid())))
                      .string();
        fs::create_directories(folder_);
        const std::string master = folder_ + "/master.mp3";
        const std::string audio = noctiva::bench::EncodeSineMp3(master, 30);
        if (audio.empty()) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return;
        }
        for (int i = 0; i < kFileCount; ++i) {
            const std::string tag = noctiva::bench::NumberedId3v1Tag(i);
            const std::string path = folder_ + "/track" + std::to_string(i) + ".mp3";
            std::ofstream(path, std::ios::binary) << audio << tag;
            files_.push_back(path);
        }
        for (const auto& f : files_) {
            benchmark::DoNotOptimize(noctiva::bench::ReadAll(f).size());
        }
    }
    ~Library() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const std::vector<std::string>& files() const { return files_; }

  private:
    std::string folder_;
    std::vector<std::string> files_;
};

const Library& library() {
    static Library lib;
    return lib;
}

void BM_ReadFileInfoWithDisplayName(benchmark::State& state) {
    const auto& files = library().files();
    if (files.empty()) {
        state.SkipWithError("no fixture files");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        media::TagRecord record;
        std::string description;
        const bool found = media::ReadFileInfo(files[i], record, description);
        benchmark::DoNotOptimize(media::displayNameOf(files[i], found, record));
        i = (i + 1) % files.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per file");
}
BENCHMARK(BM_ReadFileInfoWithDisplayName)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kFileCount * 5);

void BM_ProbeDuration(benchmark::State& state) {
    const auto& files = library().files();
    if (files.empty()) {
        state.SkipWithError("no fixture files");
        return;
    }
    audio::AudioSystem audio;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::uint32_t ms = media::ProbeDuration(audio, files[i]);
        if (ms < 29000 || ms > 31000) {
            state.SkipWithError("wrong duration");
            break;
        }
        i = (i + 1) % files.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per file");
}
BENCHMARK(BM_ProbeDuration)->Unit(benchmark::kMicrosecond)->Iterations(kFileCount);

}  // namespace

BENCHMARK_MAIN();
