#pragma once

#include "audio/effect.hpp"
#include "audio/effects/delay_line.hpp"
#include "audio/effects/smoothed_value.hpp"

namespace noctiva::audio::fx {

// A stereo flanger: each channel is mixed with a copy of itself delayed by a time that an LFO
// sweeps, which moves a comb of notches up and down the spectrum.
//
// The delay sweeps from fDelay ms up to fDelay + fDepth% of 2 ms and back, at fFrequency Hz
// (0 holds it still), with a triangle or sine LFO; the right channel's LFO runs lPhase
// (-180, -90, 0, 90, 180 degrees) ahead of the left one's. fFeedback% of the delayed signal is
// fed back (negative inverts it), and fWetDryMix% is the share of the delayed signal in the
// output: 50 gives the deepest notches.
//
// Ranges: mix and depth 0..100, feedback -99..99, rate 0..10 Hz, delay 0..4 ms. Changes glide
// (delay, depth and levels over 50 ms, the waveform and the channel phase over 100 ms), so the
// sweep never jumps.
class Flanger final : public Effect {
  public:
    explicit Flanger(int sampleRate);

    EffectType type() const override { return EffectType::Flanger; }
    void setParameters(const EffectRecord& record) noexcept override;
    void process(float* stereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

  private:
    void snapAll();

    float sampleRate_;
    float framesPerMs_;
    DelayLine left_;
    DelayLine right_;
    float phase_ = 0;        // of the left LFO, in cycles
    float phaseStep_ = 0;    // cycles per frame
    float rightOffset_ = 0;  // cycles, current value of the glide
    float rightOffsetTarget_ = 0;
    float rightOffsetStep_ = 0;
    SmoothedValue mix_;
    SmoothedValue feedback_;
    SmoothedValue delayMs_;
    SmoothedValue sweepMs_;
    SmoothedValue sineShare_;  // 0 triangle .. 1 sine
    bool started_ = false;
};

}  // namespace noctiva::audio::fx
