/*
 * Decodes a whole file to 32-bit float through FfmpegSource in blocks of 8192 frames and feeds
 * each block to a libebur128 state set up for integrated loudness and true peak. It then reads the
 * gated loudness and the highest true peak across channels. Cancellation is checked before each
 * block. Any open, meter or decode failure returns early with the default Failed status and the
 * error filled in.
 */
#include "audio/loudness_meter.hpp"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "audio/ffmpeg_source.hpp"

namespace noctiva::audio {

namespace {

struct StateDeleter {
    // ebur128_destroy takes the address of a pointer, so the deleter hands it its local copy.
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using StatePtr = std::unique_ptr<ebur128_state, StateDeleter>;

}  // namespace

LoudnessResult MeasureLoudness(const std::string& path, const std::atomic<bool>* cancel) {
    LoudnessResult result;
    std::unique_ptr<FfmpegSource> source =
        FfmpegSource::open(path, SampleFormat::Float32, result.error);
    if (!source) {
        return result;
    }
    const StreamFormat format = source->format();
    // The meter takes the source's own channel count and rate, matching the interleaved frames
    // read delivers.
    StatePtr state(ebur128_init(static_cast<unsigned>(format.channels),
                                static_cast<unsigned long>(format.sampleRate),
                                EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state) {
        result.error = ErrorCode::Parameter;
        return result;
    }
    constexpr std::size_t kBlockFrames = 8192;
    // read fills interleaved frames, so the block holds frames times channels floats: 16384 for
    // stereo.
    std::vector<float> block(kBlockFrames * static_cast<std::size_t>(format.channels));
    for (;;) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            // The error stays Ok, so a caller can tell a cancelled run from a failed one.
            result.status = MeasureStatus::Cancelled;
            return result;
        }
        const std::size_t got =
            source->read(reinterpret_cast<std::byte*>(block.data()), kBlockFrames);
        if (got == 0) {
            break;
        }
        if (ebur128_add_frames_float(state.get(), block.data(), got) != EBUR128_SUCCESS) {
            result.error = ErrorCode::Parameter;
            return result;
        }
    }
    if (source->failure() != ErrorCode::Ok) {
        // A file cut part-way through would be measured on a part only.
        result.error = source->failure();
        return result;
    }
    double lufs = 0;
    if (ebur128_loudness_global(state.get(), &lufs) != EBUR128_SUCCESS) {
        result.error = ErrorCode::Parameter;
        return result;
    }
    double peak = 0;
    // A channel whose true peak cannot be read is skipped rather than failing the measure.
    for (unsigned c = 0; c < static_cast<unsigned>(format.channels); ++c) {
        double channelPeak = 0;
        if (ebur128_true_peak(state.get(), c, &channelPeak) == EBUR128_SUCCESS) {
            peak = std::max(peak, channelPeak);
        }
    }
    result.status = MeasureStatus::Ok;
    result.measure.lufs = lufs;
    // A linear peak of 0.5 gives about -6.02 dBTP; a peak of 0 has no logarithm, so it reads
    // -infinity.
    result.measure.truePeakDbtp =
        peak > 0 ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity();
    return result;
}

}  // namespace noctiva::audio
