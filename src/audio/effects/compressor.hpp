#pragma once

#include "audio/effect.hpp"
#include "audio/effects/delay_line.hpp"
#include "audio/effects/smoothed_value.hpp"

namespace noctiva::audio::fx {

// A stereo-linked feed-forward compressor with look-ahead.
//
// Level: the mean square of the louder channel over 5 ms, read so that a sine whose peaks reach
// full scale is 0 dB (the usual convention for meters), so "a tone N dB over the threshold"
// means the same for the operator and the meter. Above fThreshold the level is reduced by
// fRatio:1 (with a 4 dB soft knee around the threshold); the reduction follows with fAttack and
// fRelease time constants, and fGain dB of make-up gain is added. The signal itself is delayed by
// fPredelay ms so that the reduction is already in place when a sudden peak arrives.
//
// Ranges: gain -60..60 dB, attack 0.01..500 ms, release 50..3000 ms, threshold -60..0 dB,
// ratio 1..100, look-ahead 0..4 ms. Threshold, ratio and make-up glide over 30 ms; a look-ahead
// change cross-fades over 10 ms.
class Compressor final : public Effect {
  public:
    explicit Compressor(int sampleRate);

    EffectType type() const override { return EffectType::Compressor; }
    void setParameters(const EffectRecord& record) noexcept override;
    void process(float* stereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

  private:
    float sampleRate_;
    float detectorCoef_;
    float attackCoef_ = 0;
    float releaseCoef_ = 0;
    SmoothedValue thresholdDb_;
    SmoothedValue slope_;   // 1 - 1/ratio
    SmoothedValue makeUp_;  // linear
    DelayLine left_;
    DelayLine right_;
    CrossfadeTap tapLeft_;
    CrossfadeTap tapRight_;
    float meanSquare_ = 0;
    float reductionDb_ = 0;  // <= 0
    bool started_ = false;
};

}  // namespace noctiva::audio::fx
