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

// 20 VBR MP3 files of 3 minutes without a Xing header, each with its own ID3v1 tag: their length
// cannot be read from a header but must be counted from the frames. Removed at exit.
class VbrLibrary {
  public:
    static constexpr int kSeconds = 180;
    VbrLibrary() {
        folder_ = (fs::temp_directory_path() / ("noctiva-bench-vbr-" + std::to_string(getpid())))
                      .string();
        fs::create_directories(folder_);
        const std::string master = folder_ + "/master.mp3";
        if (!noctiva::bench::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi",
                                         "-i", "sine=f=440:r=44100:d=" + std::to_string(kSeconds),
                                         "-ac", "2", "-c:a", "libmp3lame", "-q:a", "2",
                                         "-write_xing", "0", master})) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return;
        }
        const std::string audio = noctiva::bench::ReadAll(master);
        for (int i = 0; i < 20; ++i) {
            const std::string path = folder_ + "/vbr" + std::to_string(i) + ".mp3";
            std::ofstream(path, std::ios::binary) << audio << noctiva::bench::NumberedId3v1Tag(i);
            files_.push_back(path);
        }
        for (const auto& f : files_) {
            benchmark::DoNotOptimize(noctiva::bench::ReadAll(f).size());
        }
    }
    ~VbrLibrary() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const std::vector<std::string>& files() const { return files_; }

  private:
    std::string folder_;
    std::vector<std::string> files_;
};

const VbrLibrary& vbrLibrary() {
    static VbrLibrary lib;
    return lib;
}

void BM_ReadFileInfoVbrWithoutXing(benchmark::State& state) {
    const auto& files = vbrLibrary().files();
    if (files.empty()) {
        state.SkipWithError("no fixture files");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        media::TagRecord record;
        std::string description;
        benchmark::DoNotOptimize(media::ReadFileInfo(files[i], record, description));
        i = (i + 1) % files.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per 3-minute file");
}
BENCHMARK(BM_ReadFileInfoVbrWithoutXing)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_ProbeDurationVbrWithoutXing(benchmark::State& state) {
    const auto& files = vbrLibrary().files();
    if (files.empty()) {
        state.SkipWithError("no fixture files");
        return;
    }
    audio::AudioSystem audio;
    std::size_t i = 0;
    std::uint32_t ms = 0;
    for (auto _ : state) {
        ms = media::ProbeDuration(audio, files[i]);
        if (ms == 0) {
            state.SkipWithError("no duration");
            break;
        }
        i = (i + 1) % files.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per 3-minute file, " + std::to_string(ms) + " ms");
}
BENCHMARK(BM_ProbeDurationVbrWithoutXing)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
