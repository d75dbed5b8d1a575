#pragma once

#include "audio/effect.hpp"
#include "audio/effects/smoothed_value.hpp"

namespace noctiva::audio::fx {

// One band of the parametric equaliser: a peaking filter (a second-order section of the
// bilinear-transform family) at fCenter Hz, fBandwidth semitones wide between its half-gain
// points, raising or cutting by fGain dB at its centre.
//
// Ranges: centre 80..16000 Hz (held below 0.45 of the sample rate), bandwidth 1..36 semitones,
// gain -15..+15 dB. Changes glide over 30 ms: the parameters are stepped every 32 frames and the
// coefficients interpolated in between. A band at 0 dB that has settled is skipped entirely, so a
// flat equaliser is bit-transparent and costs nothing.
class ParamEq final : public Effect {
  public:
    explicit ParamEq(int sampleRate);

    EffectType type() const override { return EffectType::ParamEq; }
    void setParameters(const EffectRecord& record) noexcept override;
    void process(float* stereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

  private:
    struct Coefficients {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };
    static constexpr int kBlock = 32;

    Coefficients designFor(float log2Center, float bandwidth, float gainDb) const;
    void startBlock();
    void processRun(float* stereo, std::size_t frames);
    bool isGliding() const;
    bool isIdle() const;

    double sampleRate_;
    float maxCenter_;
    SmoothedValue log2Center_;
    SmoothedValue bandwidth_;
    SmoothedValue gainDb_;
    Coefficients coef_;
    Coefficients step_;  // per-frame increments while a change glides
    int blockLeft_ = 0;
    float s1_[2] = {0, 0};
    float s2_[2] = {0, 0};
    bool started_ = false;
};

}  // namespace noctiva::audio::fx
