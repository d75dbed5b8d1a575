// CPU cost of the decks in real time on the null device: the device alone, an idle deck whose end
// watch runs every 50 ms, and a deck playing an MP3 with the same watch and a position read, once
// with the default effect chain (a flat equaliser, which is bypassed, and the compressor at its
// default settings) and once with every equaliser band boosted or cut.
// Each case runs for ten seconds of real time. cpu_percent is the process's CPU time over that;
// mix_percent is the real-time path alone: the time the output thread spends mixing (decks,
// effects, master) over real time, averaged over the run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.hpp"
#include "bench_files.hpp"
#include "engine/audio_context.hpp"
#include "engine/audio_engine.hpp"
#include "engine/effect_settings.hpp"
#include "timing.hpp"

namespace {

using namespace noctiva;

std::string fixture() {
    std::string path = "/tmp/noctiva-bench-deck.mp3";
    std::vector<std::string> argv = {"ffmpeg",     "-nostdin", "-v",
                                     "error",      "-y",       "-f",
                                     "lavfi",      "-i",       "sine=f=440:r=44100:d=30",
                                     "-ac",        "2",        "-c:a",
                                     "libmp3lame", path};
    noctiva::bench::RunProgram(argv);
    return path;
}

// mode 0: the device alone; 1: an idle deck; 2: a playing deck with the default effect chain;
// 3: a playing deck with the equaliser's bands set.
void BM_DeckCpuOverTenSeconds(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const std::string file = fixture();
    base::RealClock clock;
    // Every band away from 0 dB, so none of them is bypassed.
    constexpr std::array<std::int32_t, 10> kBandGains = {6, -4, 3, -2, 5, -6, 4, -3, 2, 8};
    for (auto _ : state) {
        engine::AudioContext context(config::OutputSettings{},
                                     engine::AudioContextOptions{audio::Backend::Null, 30, 0},
                                     clock);
        engine::TAudioEngine deck(context);
        deck.InitDevice(1);
        if (mode >= 2) {
            // What a fresh installation plays with: the compressor at its default record, and
            // the equaliser flat or set. The deck applies both to the stream it opens.
            deck.SetCompressor(engine::EffectSettings{}.CompressorSettings);
            deck.SetEqualizerGains(mode == 3 ? kBandGains : std::array<std::int32_t, 10>{});
            deck.PlayFile(file);
            if (deck.LastError() != 0) {
                state.SkipWithError("the deck could not open the fixture");
                return;
            }
        }
        const double before = noctiva::bench::ProcessCpuSeconds();
        double mixLoad = 0;
        int samples = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (mode > 0) {
                deck.CheckEnd();
                benchmark::DoNotOptimize(deck.GetPosition());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The mixer reports its share over the last second; skip the first second.
            if (++samples > 20) {
                mixLoad += static_cast<double>(context.Audio().cpuLoad());
            }
        }
        state.counters["cpu_percent"] =
            (noctiva::bench::ProcessCpuSeconds() - before) / 10.0 * 100.0;
        state.counters["mix_percent"] = samples > 20 ? mixLoad / (samples - 20) : 0.0;
    }
}
BENCHMARK(BM_DeckCpuOverTenSeconds)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
