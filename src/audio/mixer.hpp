#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/air_tap.hpp"
#include "audio/channel.hpp"
#include "audio/stereo_frame.hpp"

namespace noctiva::audio {

// Mixes the channels on the audio thread and keeps the sample clock. Channels are published in
// slots by the control side; a slot is emptied before its channel is destroyed, and
// waitUntilReleased() makes sure the audio thread no longer holds it.
class Mixer {
  public:
    static constexpr std::size_t kMaxChannels = 64;
    static constexpr std::size_t kMaxBlock = 1024;

    Mixer();

    void publish(std::size_t slot, Channel* channel) {
        slots_[slot].store(channel, std::memory_order_seq_cst);
    }
    // Blocks (at most one mixing pass) until no mixing pass started before this call is running.
    void waitUntilReleased() const;

    // Audio thread: writes `frames` interleaved stereo frames.
    void mix(float* out, std::size_t frames) noexcept;

    std::uint64_t clock() const { return clock_.load(std::memory_order_acquire); }
    void setMasterGain(float gain) { masterTarget_.store(gain, std::memory_order_release); }
    // The device fade: the whole output glides to `target` (0..1) over `frames` frames, on top
    // of the master volume. It carries the mix from one device to another without a click. Once
    // faded out to 0 the mixer holds: it writes silence, mixes no channel and keeps the clock
    // where it is, until a fade back up.
    void fadeOutput(float target, std::uint32_t frames);
    // Where that glide stands after the last pass.
    float outputGain() const { return outputGain_.load(std::memory_order_acquire); }
    // Mixing passes run so far (the device's requests for sound), held or not.
    std::uint32_t passes() const { return pass_.load(std::memory_order_acquire) / 2; }
    // Puts the glide at `gain` at once; only while no device mixes (between two devices).
    void setOutputGainNow(float gain);
    // Share of real time spent mixing over the last second, 0..1.
    float load() const { return load_.load(std::memory_order_relaxed); }
    void setRunningInRealTime(bool realTime, int sampleRate);
    // Every frame the clock counts, after the master volume, is also handed to `tap` (null: none).
    // Before a tap is destroyed it is set to null and waitUntilReleased() is called.
    void setTap(AirTap* tap) { tap_.store(tap, std::memory_order_seq_cst); }

  private:
    std::array<std::atomic<Channel*>, kMaxChannels> slots_{};
    std::vector<StereoFrame> scratch_;
    std::atomic<std::uint64_t> clock_{0};
    std::atomic<std::uint32_t> pass_{0};  // odd while a pass runs
    std::atomic<AirTap*> tap_{nullptr};
    std::atomic<float> masterTarget_{1.0f};
    float master_ = 1.0f;
    std::atomic<float> outputTarget_{1.0f};
    std::atomic<float> outputStep_{1.0f};
    std::atomic<float> outputGain_{1.0f};
    // Load accounting (audio thread only, published through load_).
    bool realTime_ = false;
    int sampleRate_ = 44100;
    std::int64_t busyNs_ = 0;
    std::uint64_t framesInWindow_ = 0;
    std::atomic<float> load_{0};
};

}  // namespace noctiva::audio
