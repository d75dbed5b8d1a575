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
#include <functional>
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

// Copies of one encoded MP3, each with its own ID3v1 tag, read once so they are in the page cache;
// removed at exit. `encode` writes the master file and returns its bytes (empty on failure).
class TaggedMp3Library {
  public:
    TaggedMp3Library(const std::string& name, int count,
                     const std::function<std::string(const std::string&)>& encode) {
        folder_ =
            (fs::temp_directory_path() / ("noctiva-bench-" + name + "-" + std::to_string(getpid())))
                .string();
        fs::create_directories(folder_);
        const std::string audio = encode(folder_ + "/master.mp3");
        if (audio.empty()) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return;
        }
        for (int i = 0; i < count; ++i) {
            const std::string path = folder_ + "/" + name + std::to_string(i) + ".mp3";
            std::ofstream(path, std::ios::binary) << audio << noctiva::bench::NumberedId3v1Tag(i);
            files_.push_back(path);
        }
        for (const auto& f : files_) {
            benchmark::DoNotOptimize(noctiva::bench::ReadAll(f).size());
        }
    }
    ~TaggedMp3Library() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    TaggedMp3Library(const TaggedMp3Library&) = delete;
    TaggedMp3Library& operator=(const TaggedMp3Library&) = delete;
    const std::vector<std::string>& files() const { return files_; }

  private:
    std::string folder_;
    std::vector<std::string> files_;
};

// 1,000 MP3 files of 30 s at 128 kbit/s (with the encoder's ID3v2 tag).
const TaggedMp3Library& library() {
    static const TaggedMp3Library lib("track", kFileCount, [](const std::string& master) {
        return noctiva::bench::EncodeSineMp3(master, 30);
    });
    return lib;
}

// Times `readOne` on the library's files in turn, one file an iteration, starting again after the
// last; `readOne` returns what went wrong to stop the run, or nullptr. False when there are no
// files to read.
template <typename ReadOne>
bool EachFileInTurn(benchmark::State& state, const TaggedMp3Library& fixture, ReadOne&& readOne) {
    const auto& files = fixture.files();
    if (files.empty()) {
        state.SkipWithError("no fixture files");
        return false;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        if (const char* problem = readOne(files[i])) {
            state.SkipWithError(problem);
            break;
        }
        i = (i + 1) % files.size();
    }
    state.SetItemsProcessed(state.iterations());
    return true;
}

void BM_ReadFileInfoWithDisplayName(benchmark::State& state) {
    const bool ran = EachFileInTurn(state, library(), [](const std::string& file) -> const char* {
        media::TagRecord record;
        std::string description;
        const bool found = media::ReadFileInfo(file, record, description);
        benchmark::DoNotOptimize(media::displayNameOf(file, found, record));
        return nullptr;
    });
    if (ran) {
        state.SetLabel("per file");
    }
}
BENCHMARK(BM_ReadFileInfoWithDisplayName)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kFileCount * 5);

void BM_ProbeDuration(benchmark::State& state) {
    audio::AudioSystem audio;
    const bool ran = EachFileInTurn(state, library(), [&](const std::string& file) {
        const std::uint32_t ms = media::ProbeDuration(audio, file);
        return ms < 29000 || ms > 31000 ? "wrong duration" : nullptr;
    });
    if (ran) {
        state.SetLabel("per file");
    }
}
BENCHMARK(BM_ProbeDuration)->Unit(benchmark::kMicrosecond)->Iterations(kFileCount);

// 20 VBR MP3 files of 3 minutes without a Xing header: their length cannot be read from a
// header but must be counted from the frames.
const TaggedMp3Library& vbrLibrary() {
    static const TaggedMp3Library lib("vbr", 20, [](const std::string& master) {
        const bool encoded =
            noctiva::bench::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi",
                                        "-i", "sine=f=440:r=44100:d=180", "-ac", "2", "-c:a",
                                        "libmp3lame", "-q:a", "2", "-write_xing", "0", master});
        return encoded ? noctiva::bench::ReadAll(master) : std::string();
    });
    return lib;
}

void BM_ReadFileInfoVbrWithoutXing(benchmark::State& state) {
    const bool ran =
        EachFileInTurn(state, vbrLibrary(), [](const std::string& file) -> const char* {
            media::TagRecord record;
            std::string description;
            benchmark::DoNotOptimize(media::ReadFileInfo(file, record, description));
            return nullptr;
        });
    if (ran) {
        state.SetLabel("per 3-minute file");
    }
}
BENCHMARK(BM_ReadFileInfoVbrWithoutXing)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_ProbeDurationVbrWithoutXing(benchmark::State& state) {
    audio::AudioSystem audio;
    std::uint32_t ms = 0;
    const bool ran = EachFileInTurn(state, vbrLibrary(), [&](const std::string& file) {
        ms = media::ProbeDuration(audio, file);
        return ms == 0 ? "no duration" : nullptr;
    });
    if (ran) {
        state.SetLabel("per 3-minute file, " + std::to_string(ms) + " ms");
    }
}
BENCHMARK(BM_ProbeDurationVbrWithoutXing)->Unit(benchmark::kMicrosecond)->Iterations(200);

// One 30-second file of each kind with Cyrillic title and artist as today's taggers write them
// (for MP3: ID3v2.4 only, so the name comes through TagLib; ID3v1 for the old path), read again
// and again from the page cache: the cost of ReadFileInfo by format.
struct KindFile {
    const char* label;
    const char* name;
    std::vector<std::string> codec;
    bool id3v1 = false;  // an ID3v1 block is appended after encoding
};

const std::vector<KindFile>& kindFiles() {
    static const std::vector<KindFile> kinds = {
        {"mp3 ID3v1",
         "v1.mp3",
         {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "0"},
         true},
        {"mp3 ID3v2.4", "v2.mp3", {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "4"}},
        {"wav", "a.wav", {"-c:a", "pcm_s16le"}},
        {"ogg", "a.ogg", {"-c:a", "libvorbis"}},
        {"flac", "a.flac", {"-c:a", "flac"}},
        {"opus", "a.opus", {"-c:a", "libopus", "-b:a", "128k"}},
        {"m4a", "a.m4a", {"-c:a", "aac", "-b:a", "128k"}},
    };
    return kinds;
}

// The files of kindFiles(), made once in a folder removed at exit.
class KindLibrary {
  public:
    KindLibrary()
        : folder_((fs::temp_directory_path() / ("noctiva-bench-kinds-" + std::to_string(getpid())))
                      .string()) {
        fs::create_directories(folder_);
        for (const KindFile& kind : kindFiles()) {
            std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v",
                                             "error",  "-y",       "-f",
                                             "lavfi",  "-i",       "sine=f=440:r=44100:d=30",
                                             "-ac",    "2"};
            args.insert(args.end(), kind.codec.begin(), kind.codec.end());
            args.insert(args.end(), {"-metadata", "title=Рассвет над рекой", "-metadata",
                                     "artist=Исполнитель", folder_ + "/" + kind.name});
            if (noctiva::bench::RunProgram(args) && kind.id3v1) {
                std::ofstream(path(kind), std::ios::binary | std::ios::app)
                    << noctiva::bench::NumberedId3v1Tag(1);
            }
        }
    }
    ~KindLibrary() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    KindLibrary(const KindLibrary&) = delete;
    KindLibrary& operator=(const KindLibrary&) = delete;
    std::string path(const KindFile& kind) const { return folder_ + "/" + kind.name; }

  private:
    std::string folder_;
};

const KindLibrary& kindLibrary() {
    static const KindLibrary lib;
    return lib;
}

void BM_ReadFileInfoByKind(benchmark::State& state) {
    const KindFile& kind = kindFiles()[static_cast<std::size_t>(state.range(0))];
    const std::string path = kindLibrary().path(kind);
    if (!fs::exists(path)) {
        state.SkipWithError("ffmpeg failed");
        return;
    }
    std::string name;
    for (auto _ : state) {
        media::TagRecord record;
        std::string description;
        const bool found = media::ReadFileInfo(path, record, description);
        name = media::displayNameOf(path, found, record);
        benchmark::DoNotOptimize(name.data());
    }
    state.SetLabel(std::string(kind.label) + ": " + name);
}
BENCHMARK(BM_ReadFileInfoByKind)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
