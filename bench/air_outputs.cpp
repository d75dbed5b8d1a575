// What streaming and the air logger cost: the audio callback's mixing of two channels (as during
// a cross-fade) with and without the air tap attached, with its allocations counted; and the
// encoding thread's work for both outputs at 128 kbit/s MP3, as a share of one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/air_tap.hpp"
#include "audio/channel.hpp"
#include "audio/ffmpeg_source.hpp"
#include "audio/mixer.hpp"
#include "broadcast/air_logger.hpp"
#include "broadcast/audio_encoder.hpp"

#include "allocation_counter.hpp"
#include "bench_files.hpp"

namespace {

using namespace noctiva;

std::string tone(const std::string& name, double freq) {
    const std::string path = "/tmp/noctiva-bench-air-" + name;
    if (!std::filesystem::exists(path)) {
        bench::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                           "sine=f=" + std::to_string(freq) + ":r=44100:d=30", "-ac", "2", "-c:a",
                           "pcm_s16le", path});
    }
    return path;
}

// Arg(0): no tap; Arg(1): the tap attached, read between passes as the encoding thread would.
void BM_CallbackDuringCrossFade(benchmark::State& state) {
    audio::ErrorCode error{};
    audio::ChannelOptions options;
    options.threaded = false;
    options.aheadFrames = 44100;
    audio::Channel a(
        audio::FfmpegSource::open(tone("a.wav", 440), audio::SampleFormat::Int16, error), options);
    audio::Channel b(
        audio::FfmpegSource::open(tone("b.wav", 660), audio::SampleFormat::Int16, error), options);
    audio::Mixer mixer;
    audio::AirTap tap(2 * 44100 / audio::AirBlock::kFrames);
    if (state.range(0) == 1) {
        mixer.setTap(&tap);
    }
    mixer.publish(0, &a);
    mixer.publish(1, &b);
    a.play(0);
    b.play(0);
    constexpr std::size_t kBlock = 256;
    std::vector<float> out(kBlock * 2);
    audio::AirBlock drained;
    long allocations = 0;
    for (auto _ : state) {
        allocations += TimedCallAllocations(
            state,
            [&] {
                if (a.state() != audio::ChannelState::Playing) {
                    a.seek(0);
                    b.seek(0);
                    a.play(0);
                    b.play(0);
                }
                a.fillFor(kBlock);
                b.fillFor(kBlock);
                while (tap.pop(drained)) {
                }
            },
            [&] { mixer.mix(out.data(), kBlock); });
    }
    state.counters["allocations_in_callback"] = static_cast<double>(allocations);
    state.counters["dropped_frames"] = static_cast<double>(tap.droppedFrames());
    state.counters["core_percent_at_44k1"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / 44100.0 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CallbackDuringCrossFade)->Arg(0)->Arg(1);

// One second of air through the logger (an hourly MP3 file) and the stream's encoder (MP3 to a
// sink that discards, standing for the server), both at 128 kbit/s: the share of one core that
// streaming and logging add to the player.
void BM_StreamAndLoggerEncoding(benchmark::State& state) {
    const std::string folder = "/tmp/noctiva-bench-air-logger/";
    std::filesystem::remove_all(folder);
    broadcast::AirLogger logger({folder, broadcast::Codec::Mp3, 128, 0}, 44100);
    const auto start = std::chrono::system_clock::now();
    std::string error;
    broadcast::EncoderSettings settings;
    settings.codec = broadcast::Codec::Mp3;
    settings.bitrateKbps = 128;
    auto stream = broadcast::AudioEncoder::toStream(
        [](const std::uint8_t*, std::size_t) { return true; }, settings, error);
    std::vector<audio::StereoFrame> second(44100);
    for (std::size_t i = 0; i < second.size(); ++i) {
        // Two tones crossing, as in a cross-fade.
        const double t = static_cast<double>(i) / 44100.0;
        const auto v = static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * t) * (1 - t) +
                                          0.3 * std::sin(2 * M_PI * 660 * t) * t);
        second[i] = {v, v};
    }
    std::uint64_t clock = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; at < second.size(); at += audio::AirBlock::kFrames) {
            const std::size_t n = std::min(audio::AirBlock::kFrames, second.size() - at);
            logger.write(second.data() + at, n, clock,
                         start + std::chrono::microseconds(clock * 1000000 / 44100));
            stream->encode(second.data() + at, n);
            clock += n;
        }
    }
    logger.close();
    std::filesystem::remove_all(folder);
    // Time per second of air, in percent of one core.
    state.counters["core_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StreamAndLoggerEncoding)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
