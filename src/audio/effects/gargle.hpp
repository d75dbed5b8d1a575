#pragma once

#include "audio/effect.hpp"
#include "audio/effects/smoothed_value.hpp"

namespace noctiva::audio::fx {

// Amplitude modulation: the signal is multiplied by a wave that goes from 0 to 1 and back
// dwRateHz times a second, a triangle or a square. The square's edges take a short ramp (0.5 ms,
// or an eighth of the period at high rates) so that even a slow square gates without clicking.
//
// Range: 1..1000 Hz. A rate change keeps the wave's phase; a change of shape cross-fades over
// 20 ms.
class Gargle final : public Effect {
  public:
    explicit Gargle(int sampleRate);

    EffectType type() const override { return EffectType::Gargle; }
    void setParameters(const EffectRecord& record) noexcept override;
    void process(float* stereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

  private:
    float sampleRate_;
    float phase_ = 0;      // cycles
    float phaseStep_ = 0;  // cycles per frame
    float edgeSlope_ = 1;  // steepness of the square
    SmoothedValue squareShare_;
    bool started_ = false;
};

}  // namespace noctiva::audio::fx
