#pragma once

#include <array>

#include "audio/effect.hpp"
#include "audio/effects/delay_line.hpp"
#include "audio/effects/smoothed_value.hpp"

namespace noctiva::audio::fx {

// An algorithmic hall reverb: the input passes four series all-pass diffusers and feeds an
// eight-line feedback delay network mixed by a Hadamard matrix, which gives a dense, smooth tail
// from the first tens of milliseconds. Four lines are slowly modulated by a fraction of a
// millisecond (all-pass interpolated, so without loss of highs) so the tail has no fixed resonances
// ("metallic" ringing). Each line loses, per pass, exactly what makes the tail fall 60 dB in
// fReverbTime at low and middle frequencies and in fReverbTime * fHighFreqRTRatio at the top of the
// band, 16 kHz (a first-order shelf turning over from 5 kHz).
//
// Levels: the dry signal passes unchanged; the reverb is fed at fInGain dB and added at
// fReverbMix dB. Ranges: gains -96..0 dB, time 0.001..3000 ms, ratio 0.001..0.999. Every change
// glides over 50 ms.
class Reverb final : public Effect {
  public:
    explicit Reverb(int sampleRate);

    EffectType type() const override { return EffectType::Reverb; }
    void setParameters(const EffectRecord& record) noexcept override;
    void process(float* stereo, std::size_t frames) noexcept override;
    void reset() noexcept override;

  private:
    static constexpr int kLines = 8;
    static constexpr int kDiffusers = 4;
    static constexpr int kModulated = 4;
    static constexpr int kBlock = 32;

    struct Diffuser {
        DelayLine line;
        std::size_t delay;
        float gain;
    };
    struct Shelf {
        float b0 = 0, b1 = 0;
        float x1 = 0, y1 = 0;
    };

    void updateDecay(float log2TimeMs, float ratio);
    void processRun(float* stereo, std::size_t frames);
    void clearState();

    float sampleRate_;
    float shelfPole_;    // -a1 of every line's shelf
    double referenceW_;  // where the high-frequency decay is set, radians per frame
    std::array<DelayLine, kLines> lines_;
    std::array<float, kLines> lineDelay_{};
    std::array<Shelf, kLines> shelves_{};
    std::array<Diffuser, kDiffusers> diffusers_;
    std::array<float, kModulated> modPhase_{};
    std::array<float, kModulated> modStep_{};
    std::array<float, kModulated> allpassState_{};
    std::array<float, kModulated> modDelay_{};  // frames, stepped through each block
    std::array<float, kModulated> modDelayStep_{};
    float modDepth_;
    SmoothedValue inGain_;
    SmoothedValue mixGain_;
    SmoothedValue log2TimeMs_;
    SmoothedValue ratio_;
    int blockLeft_ = 0;
    bool started_ = false;
};

}  // namespace noctiva::audio::fx
