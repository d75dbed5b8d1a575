// CPU cost of the decks in real time on the null device: the device alone, an idle deck whose end
// watch runs every 50 ms, and a deck playing an MP3 with the same watch and a position read.
// Each case runs for ten seconds of real time; the counter is the process's CPU time over that.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.hpp"
#include "bench_files.hpp"
#include "engine/audio_context.hpp"
#include "engine/audio_engine.hpp"

namespace {

using namespace noctiva;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string fixture() {
    const std::string path = "/tmp/noctiva-bench-deck.mp3";
    std::vector<std::string> argv = {"ffmpeg",     "-nostdin", "-v",
                                     "error",      "-y",       "-f",
                                     "lavfi",      "-i",       "sine=f=440:r=44100:d=30",
                                     "-ac",        "2",        "-c:a",
                                     "libmp3lame", path};
    noctiva::bench::RunProgram(argv);
    return path;
}

// mode 0: the device alone; 1: an idle deck; 2: a playing deck.
void BM_DeckCpuOverTenSeconds(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const std::string file = fixture();
    base::RealClock clock;
    for (auto _ : state) {
        engine::AudioContext context(config::OutputSettings{},
                                     engine::AudioContextOptions{audio::Backend::Null, 30, 0},
                                     clock);
        engine::TAudioEngine deck(context);
        deck.InitDevice(1);
        if (mode == 2) {
            deck.PlayFile(file);
        }
        const double before = cpuSeconds();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (mode > 0) {
                deck.CheckEnd();
                benchmark::DoNotOptimize(deck.GetPosition());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        state.counters["cpu_percent"] = (cpuSeconds() - before) / 10.0 * 100.0;
    }
}
BENCHMARK(BM_DeckCpuOverTenSeconds)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
