#pragma once

#include "audio/effect.hpp"
#include "audio/effects/delay_line.hpp"
#include "audio/effects/smoothed_value.hpp"

namespace noctiva::audio::fx {

// A stereo echo: each channel has its own delay (fLeftDelay, fRightDelay ms, whole frames), and
// fFeedback% of each repeat goes round again. fWetDryMix% is the share of the echoes in the
// output: an impulse comes out as (100 - mix)% at once, then mix% after the delay, then
// mix% * feedback% after two delays, and so on. With lPanDelay set the repeats cross over, so
// each echo comes from the other side after the other side's delay.
//
// Ranges: mix and feedback 0..100, delays 1..2000 ms. A feedback of 100% is held just under
// unity (each repeat 0.09 dB softer, still minutes of repeats) and the circulating signal is
// soft-limited above full scale, so the echo can never build up without bound. A changed delay
// cross-fades over 30 ms from the old position to the new one; levels and the crossing glide
// over 30 ms.
class Echo final : public Effect {
  public:
    explicit Echo(int sampleRate);

    EffectType type() const override { return EffectType::Echo; }
    void setParameters(const EffectRecord& record) noexcept override;
    void process(float* stereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

  private:
    void snapAll();

    float framesPerMs_;
    DelayLine left_;
    DelayLine right_;
    CrossfadeTap tapLeft_;
    CrossfadeTap tapRight_;
    SmoothedValue mix_;
    SmoothedValue feedback_;
    SmoothedValue cross_;  // 0 straight, 1 crossed
    bool started_ = false;
};

}  // namespace noctiva::audio::fx
