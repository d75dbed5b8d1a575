#pragma once

#include <array>
#include <span>

#include "audio/stereo_frame.hpp"

struct AVTXContext;

namespace noctiva::audio {

// Spectrum of the latest 1024 frames: left and right averaged, Hann window, real FFT, 512
// magnitudes scaled so that a full-scale sine at a bin centre reads 1.0.
class Fft1024 {
  public:
    static constexpr int kSize = 1024;
    Fft1024();
    ~Fft1024();
    Fft1024(const Fft1024&) = delete;
    Fft1024& operator=(const Fft1024&) = delete;

    void magnitudes(std::span<const StereoFrame, kSize> frames, std::span<float, kSize / 2> out);

  private:
    AVTXContext* context_ = nullptr;
    void (*transform_)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
    std::array<float, kSize> window_{};
    alignas(32) std::array<float, kSize + 2> input_{};
    alignas(32) std::array<float, kSize + 2> output_{};
};

}  // namespace noctiva::audio
