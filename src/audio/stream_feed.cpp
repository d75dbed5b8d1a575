/*
 * Converts a source's frames, one chunk at a time, to float stereo at the device rate and pushes
 * them into a decode-ahead ring. The constructor builds the converter and sizes both buffers for
 * one chunk. fillOnce reads a chunk, converts it and pushes the result, and at the source's end
 * flushes the converter once and marks the feed finished. restart resets the converter and the
 * counters after a seek.
 */
#include "audio/stream_feed.hpp"

#include <algorithm>

#include "audio/channel_remix.hpp"

namespace noctiva::audio {

StreamFeed::StreamFeed(Source& source, int deviceRate) : source_(source) {
    const StreamFormat f = source.format();
    AVChannelLayout inLayout{};
    // The source gives only a channel count, so the input layout is the default one for that
    // count.
    av_channel_layout_default(&inLayout, f.channels);
    const AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    convert_ = makeConverter(inLayout, ff::toAvFormat(f.format), f.sampleRate, outLayout,
                             AV_SAMPLE_FMT_FLT, deviceRate);
    // Without a converter the buffers stay empty; ok() reports false and fillOnce does nothing.
    if (!convert_) {
        return;
    }
    input_.resize(static_cast<std::size_t>(kChunkFrames) *
                  static_cast<std::size_t>(f.bytesPerFrame()));
    // swr_get_out_samples bounds the output of a full chunk, including what the converter still
    // holds; 256 frames are spare.
    output_.resize(static_cast<std::size_t>(swr_get_out_samples(convert_.get(), kChunkFrames)) +
                   256);
}

void StreamFeed::restart() {
    if (convert_) {
        swr_init(convert_.get());
    }
    pushed_ = 0;
    finished_ = false;
}

bool StreamFeed::fillOnce(SpscRing<StereoFrame>& ring) {
    // Waiting until the ring can take a whole output buffer means the push below never drops
    // converted frames.
    if (!convert_ || finished_ || ring.writable() < output_.size()) {
        return false;
    }
    const std::size_t got = source_.read(input_.data(), kChunkFrames);
    auto* out = reinterpret_cast<std::uint8_t*>(output_.data());
    int produced = 0;
    if (got > 0) {
        const auto* in = reinterpret_cast<const std::uint8_t*>(input_.data());
        produced = swr_convert(convert_.get(), &out, static_cast<int>(output_.size()), &in,
                               static_cast<int>(got));
    } else {
        // The end: flush what the resampler still holds, so no last partial frame is lost.
        produced = swr_convert(convert_.get(), &out, static_cast<int>(output_.size()), nullptr, 0);
        finished_ = true;
    }
    if (produced > 0) {
        ring.push(output_.data(), static_cast<std::size_t>(produced));
        pushed_ += produced;
    }
    return true;
}

}  // namespace noctiva::audio
