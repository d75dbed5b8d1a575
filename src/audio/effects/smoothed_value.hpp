#pragma once

#include <algorithm>

namespace noctiva::audio::fx {

// A parameter that moves to a new value along a straight line over a fixed number of frames,
// so that a change made while playing never steps the signal.
class SmoothedValue {
  public:
    SmoothedValue() = default;
    SmoothedValue(float value, int rampFrames) : current_(value), target_(value) {
        setRampFrames(rampFrames);
    }

    void setRampFrames(int frames) { rampFrames_ = std::max(1, frames); }

    // Jumps to the value at once (before any audio, or after a reset).
    void snap(float value) {
        current_ = target_ = value;
        remaining_ = 0;
    }
    void snapToTarget() { snap(target_); }

    void setTarget(float value) {
        if (value == target_) {
            return;
        }
        target_ = value;
        remaining_ = rampFrames_;
        step_ = (target_ - current_) / static_cast<float>(remaining_);
    }

    float next() {
        if (remaining_ > 0) {
            if (--remaining_ == 0) {
                current_ = target_;
            } else {
                current_ += step_;
            }
        }
        return current_;
    }

    // Advances `frames` frames at once (for parameters updated once per block).
    float advance(int frames) {
        if (remaining_ > 0) {
            if (frames >= remaining_) {
                remaining_ = 0;
                current_ = target_;
            } else {
                remaining_ -= frames;
                current_ += step_ * static_cast<float>(frames);
            }
        }
        return current_;
    }

    bool isSmoothing() const { return remaining_ > 0; }
    float current() const { return current_; }
    float target() const { return target_; }

  private:
    float current_ = 0;
    float target_ = 0;
    float step_ = 0;
    int remaining_ = 0;
    int rampFrames_ = 1;
};

}  // namespace noctiva::audio::fx
