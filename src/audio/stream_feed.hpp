#pragma once

#include <cstdint>
#include <vector>

#include "audio/ffmpeg_handles.hpp"
#include "audio/source.hpp"
#include "audio/spsc_ring.hpp"
#include "audio/stereo_frame.hpp"

namespace noctiva::audio {

// Turns a source's frames (its own rate, channels and sample format) into float stereo frames at
// the device rate and pushes them into a channel's decode-ahead ring. Runs on the thread that
// fills the ring (a decoder thread, or the caller in offline mode).
class StreamFeed {
  public:
    StreamFeed(Source& source, int deviceRate);
    bool ok() const { return static_cast<bool>(convert_); }
    // Decodes one chunk when the ring has room for it; returns false when there was nothing to do
    // (ring full or the source finished).
    bool fillOnce(SpscRing<StereoFrame>& ring);
    bool finished() const { return finished_; }
    // After a seek of the source: drop what the converter holds.
    void restart();
    // Device-rate frames pushed since the last restart.
    std::int64_t framesPushed() const { return pushed_; }

  private:
    static constexpr int kChunkFrames = 2048;
    Source& source_;
    ff::SwrPtr convert_;
    std::vector<std::byte> input_;
    std::vector<StereoFrame> output_;
    std::int64_t pushed_ = 0;
    bool finished_ = false;
};

}  // namespace noctiva::audio
