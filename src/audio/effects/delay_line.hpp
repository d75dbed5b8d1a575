#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace noctiva::audio::fx {

// A mono circular delay line whose memory is allocated once, for the longest delay the owner
// will ever read. Read before writing: read(d) is the sample written d frames ago (d >= 1).
class DelayLine {
  public:
    explicit DelayLine(std::size_t maxDelay) {
        std::size_t size = 1;
        while (size < maxDelay + 4) {
            size <<= 1;
        }
        buffer_.assign(size, 0.0f);
        mask_ = size - 1;
    }

    void clear() { std::fill(buffer_.begin(), buffer_.end(), 0.0f); }
    std::size_t capacity() const { return buffer_.size() - 3; }

    float read(std::size_t delay) const { return buffer_[(pos_ - delay) & mask_]; }

    // Linear interpolation between the two neighbouring samples; `delay` >= 1.
    float readLinear(float delay) const {
        const auto whole = static_cast<std::size_t>(delay);
        const float frac = delay - static_cast<float>(whole);
        const float a = buffer_[(pos_ - whole) & mask_];
        const float b = buffer_[(pos_ - whole - 1) & mask_];
        return a + frac * (b - a);
    }

    void write(float x) {
        buffer_[pos_] = x;
        pos_ = (pos_ + 1) & mask_;
    }

  private:
    std::vector<float> buffer_;
    std::size_t mask_ = 0;
    std::size_t pos_ = 0;
};

// A whole-sample read position in a delay line whose changes cross-fade from the old position to
// the new one, so changing a delay while playing neither clicks nor sweeps the pitch. A change
// that arrives during a cross-fade waits for it to finish.
class CrossfadeTap {
  public:
    CrossfadeTap(std::size_t delay, int fadeFrames)
        : current_(delay), next_(delay), pending_(delay), fadeFrames_(std::max(1, fadeFrames)) {}

    void setDelay(std::size_t delay) { pending_ = delay; }
    void snap() {
        current_ = next_ = pending_;
        fadeLeft_ = 0;
    }
    std::size_t delay() const { return pending_; }

    float read(const DelayLine& line) {
        if (fadeLeft_ == 0) {
            if (pending_ == current_) {
                return line.read(current_);
            }
            next_ = pending_;
            fadeLeft_ = fadeFrames_;
        }
        const float toNew = 1.0f - static_cast<float>(fadeLeft_) / static_cast<float>(fadeFrames_);
        const float v = line.read(current_) + toNew * (line.read(next_) - line.read(current_));
        if (--fadeLeft_ == 0) {
            current_ = next_;
        }
        return v;
    }

  private:
    std::size_t current_;
    std::size_t next_;
    std::size_t pending_;
    int fadeFrames_;
    int fadeLeft_ = 0;
};

}  // namespace noctiva::audio::fx
