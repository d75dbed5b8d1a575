// The audio library's costs: offline decoding and mixing of two MP3 channels, and the real-time
// mixing path (what the device callback does) for two channels, with allocations counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "audio/audio_system.hpp"
#include "audio/channel.hpp"
#include "audio/ffmpeg_source.hpp"
#include "audio/finite_samples.hpp"
#include "audio/mixer.hpp"

#include "allocation_counter.hpp"
#include "bench_files.hpp"

namespace {

using namespace noctiva::audio;

const std::string& fixture(const std::string& name, const char* codec, double seconds,
                           double freq) {
    static std::vector<std::pair<std::string, std::string>> made;
    for (const auto& m : made) {
        if (m.first == name) {
            return m.second;
        }
    }
    const std::string path = "/tmp/noctiva-bench-" + name;
    const std::string source =
        "sine=f=" + std::to_string(freq) + ":r=44100:d=" + std::to_string(seconds);
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v",  "error", "-y",   "-f",  "lavfi",
                                     "-i",     source,     "-ac", "2",     "-c:a", codec, path};
    noctiva::bench::RunProgram(argv);
    made.emplace_back(name, path);
    return made.back().second;
}

// Two MP3 files decoded and mixed offline, as `render` does: the figure is x real time.
void BM_OfflineTwoMp3Channels(benchmark::State& state) {
    const std::string& a = fixture("a.mp3", "libmp3lame", 60, 440);
    const std::string& b = fixture("b.mp3", "libmp3lame", 60, 660);
    std::vector<float> out(44100 * 2);
    double audioSeconds = 0;
    for (auto _ : state) {
        AudioSystem system;
        system.init(DeviceSettings{Backend::Offline, 1, 44100, 30});
        const ChannelId ca = system.openFile(a, StreamFlags{});
        const ChannelId cb = system.openFile(b, StreamFlags{});
        system.play(ca);
        system.play(cb);
        while (system.state(ca) == ChannelState::Playing ||
               system.state(cb) == ChannelState::Playing) {
            system.render(out.data(), 44100);
            audioSeconds += 1.0;
        }
    }
    state.counters["x_real_time"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OfflineTwoMp3Channels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The callback's work for two playing channels with their buffers filled: per frame of output.
void BM_RealTimeMixTwoChannels(benchmark::State& state) {
    const std::string& a = fixture("a.wav", "pcm_s16le", 30, 440);
    const std::string& b = fixture("b.wav", "pcm_s16le", 30, 660);
    ErrorCode error{};
    ChannelOptions options;
    options.threaded = false;
    options.aheadFrames = 44100;
    Channel ca(FfmpegSource::open(a, SampleFormat::Int16, error), options);
    Channel cb(FfmpegSource::open(b, SampleFormat::Int16, error), options);
    Mixer mixer;
    mixer.publish(0, &ca);
    mixer.publish(1, &cb);
    ca.play(0);
    cb.play(0);
    const std::size_t block = static_cast<std::size_t>(state.range(0));
    std::vector<float> out(block * 2);
    long allocations = 0;
    for (auto _ : state) {
        allocations += TimedCallAllocations(
            state,
            [&] {
                if (ca.state() != ChannelState::Playing) {
                    ca.seek(0);
                    cb.seek(0);
                    ca.play(0);
                    cb.play(0);
                }
                ca.fillFor(block);
                cb.fillFor(block);
            },
            [&] { mixer.mix(out.data(), block); });
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(block));
    state.counters["allocations_in_callback"] = static_cast<double>(allocations);
    // Share of one core, in percent, when the device asks for 44100 frames a second: time spent
    // over the audio time produced (the counter is inverted, so its value is divided by 100).
    state.counters["core_percent_at_44k1"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(block) / 44100.0 / 100.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RealTimeMixTwoChannels)->Arg(256)->Arg(1024);

// The scrub of non-finite samples that a user stream's block gets on the audio thread: one
// stereo block of ordinary samples (the usual case) per iteration.
void BM_ReplaceNonFiniteStereoBlock(benchmark::State& state) {
    const auto block = static_cast<std::size_t>(state.range(0));
    std::vector<float> samples(block * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(i % 200) / 100.0f - 1.0f;
    }
    for (auto _ : state) {
        replaceNonFinite(samples.data(), samples.size());
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(block));
}
BENCHMARK(BM_ReplaceNonFiniteStereoBlock)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
