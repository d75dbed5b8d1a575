#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "automation/fade_timer.hpp"
#include "automation/playout.hpp"
#include "base/clock.hpp"
#include "engine/audio_context.hpp"

namespace noctiva::automation {

// Runs the playout core without a device or threads: the offline device renders, a virtual clock
// advances with every frame, and the main tick (first after 100 ms, then every 50 ms) and the
// fade timer fire on that clock. The same input gives the same output, sample for sample.
class OfflineDriver {
  public:
    using Sink = std::function<void(const float* stereo, std::size_t frames)>;

    OfflineDriver(engine::AudioContext& context, base::VirtualClock& clock,
                  VirtualFadeTimer& fadeTimer);

    void Attach(Playout& playout) { playout_ = &playout; }

    // Renders until `stop` says so (checked after every tick) or `maxFrames` frames; returns the
    // frames rendered.
    std::uint64_t Run(std::uint64_t maxFrames, const Sink& sink, const std::function<bool()>& stop);
    // Renders exactly `frames` frames (ticks and fade steps in between as they fall).
    void RunFor(std::uint64_t frames, const Sink& sink = {});

    std::uint64_t Frames() const { return frames_; }
    // Withholds the main tick from `fromMs` to `toMs` of output, as a window's thread that is
    // busy would (the fade timer runs on: it has a thread of its own).
    void HoldTicks(double fromMs, double toMs) { holds_.push_back({fromMs, toMs}); }
    // Ticks withheld so far.
    std::uint64_t HeldTicks() const { return heldTicks_; }
    // Milliseconds of output so far.
    double Ms() const;

  private:
    std::uint64_t FrameOfUs(std::int64_t us) const;

    engine::AudioContext& context_;
    base::VirtualClock& clock_;
    VirtualFadeTimer& fadeTimer_;
    Playout* playout_ = nullptr;
    int rate_;
    std::uint64_t frames_ = 0;
    std::int64_t nextTickUs_ = 100000;
    std::vector<float> buffer_;
    std::vector<std::pair<double, double>> holds_;
    std::uint64_t heldTicks_ = 0;
};

}  // namespace noctiva::automation
