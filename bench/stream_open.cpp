// Opening a five-minute track on a deck, by format: what the player pays before a track can
// start. A WAV's length comes from its size, an MP3's from its frame headers, a WMA's from a
// packet scan and decoding its last two seconds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "audio/audio_system.hpp"
#include "bench_files.hpp"

namespace {

using noctiva::audio::AudioSystem;
using noctiva::audio::SampleFormat;
using noctiva::audio::StreamFlags;

// A five-minute stereo tone in the format `codec` writes, made once per run.
std::string FiveMinutes(const char* name, const char* codec, const char* rate) {
    const std::string path = "/tmp/noctiva-bench-open-" + std::string(name);
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return path;
    }
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v",
                                     "error",  "-y",       "-f",
                                     "lavfi",  "-i",       "sine=f=440:r=44100:d=300",
                                     "-ac",    "2",        "-c:a",
                                     codec};
    if (rate[0] != '\0') {
        args.insert(args.end(), {"-b:a", rate});
    }
    args.push_back(path);
    return noctiva::bench::RunProgram(args) ? path : std::string();
}

void Open(benchmark::State& state, const std::string& path) {
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the fixture");
        return;
    }
    AudioSystem system;
    for (auto _ : state) {
        const auto ch = system.openFile(path, StreamFlags{SampleFormat::Int16, true});
        if (ch == 0 || !system.lengthIsExact(ch)) {
            state.SkipWithError("the file did not open with an exact length");
            return;
        }
        system.freeChannel(ch);
    }
}

void BM_OpenWav(benchmark::State& state) {
    Open(state, FiveMinutes("open.wav", "pcm_s16le", ""));
}
void BM_OpenMp3(benchmark::State& state) {
    Open(state, FiveMinutes("open.mp3", "libmp3lame", "128k"));
}
void BM_OpenWma(benchmark::State& state) {
    Open(state, FiveMinutes("open.wma", "wmav2", "128k"));
}

}  // namespace

BENCHMARK(BM_OpenWav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMp3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWma)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
