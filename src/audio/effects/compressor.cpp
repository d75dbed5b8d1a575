/*
 * Computes one gain per frame from both channels and applies it to a delayed copy of the input.
 * setParameters turns a CompressorRecord into clamped attack and release coefficients, smoothed
 * targets and a tap delay; until process first runs, these are snapped instead of glided. The
 * detector's mean square and the smoothed reduction in dB carry across calls in meanSquare_ and
 * reductionDb_.
 */
#include "audio/effects/compressor.hpp"

#include <algorithm>
#include <cmath>

#include "audio/effects/dsp_util.hpp"

namespace noctiva::audio::fx {

namespace {
constexpr float kMaxPredelayMs = 4.0f;
constexpr float kDetectorSeconds = 0.005f;
constexpr float kRampSeconds = 0.03f;
constexpr float kTapFadeSeconds = 0.01f;
constexpr float kKneeDb = 4.0f;
// 10 * log10(x) = kDbPerOctave * log2(x); a full-scale sine has a mean square of 1/2, which the
// offset brings to 0 dB.
constexpr float kDbPerOctave = 3.01029996f;
constexpr float kSineOffsetDb = 3.01029996f;

// Frames for the longest look-ahead, rounded up, plus two: at 48 kHz this is 192 + 2 = 194, enough
// for the largest tap delay of 193.
std::size_t maxLookAhead(int sampleRate) {
    return static_cast<std::size_t>(std::ceil(kMaxPredelayMs * 0.001f * sampleRate)) + 2;
}

// Per-frame decay factor of a one-pole smoother that falls to 1/e after `seconds`; 10 ms at 48 kHz
// gives exp(-1/480), about 0.9979.
float onePoleCoef(float seconds, float sampleRate) {
    return std::exp(-1.0f / (seconds * sampleRate));
}
}  // namespace

Compressor::Compressor(int sampleRate)
    : sampleRate_(static_cast<float>(sampleRate)),
      detectorCoef_(1.0f - onePoleCoef(kDetectorSeconds, static_cast<float>(sampleRate))),
      left_(maxLookAhead(sampleRate)),
      right_(maxLookAhead(sampleRate)),
      tapLeft_(1, static_cast<int>(kTapFadeSeconds * static_cast<float>(sampleRate))),
      tapRight_(1, static_cast<int>(kTapFadeSeconds * static_cast<float>(sampleRate))) {
    const int ramp = std::max(1, static_cast<int>(kRampSeconds * sampleRate_));
    thresholdDb_.setRampFrames(ramp);
    slope_.setRampFrames(ramp);
    makeUp_.setRampFrames(ramp);
    setParameters(defaultRecord(EffectType::Compressor));
}

void Compressor::setParameters(const EffectRecord& record) noexcept {
    const auto* r = std::get_if<CompressorRecord>(&record);
    if (r == nullptr) {
        return;
    }
    makeUp_.setTarget(dbToGain(clampParam(r->fGain, -60.0f, 60.0f, 0.0f)));
    attackCoef_ = onePoleCoef(clampParam(r->fAttack, 0.01f, 500.0f, 10.0f) * 0.001f, sampleRate_);
    releaseCoef_ =
        onePoleCoef(clampParam(r->fRelease, 50.0f, 3000.0f, 200.0f) * 0.001f, sampleRate_);
    thresholdDb_.setTarget(clampParam(r->fThreshold, -60.0f, 0.0f, -20.0f));
    // Ratio 4 gives a slope of 0.75, so a level 8 dB over the threshold is reduced by 6 dB and
    // comes out 2 dB over; ratio 1 gives 0 and no reduction.
    slope_.setTarget(1.0f - 1.0f / clampParam(r->fRatio, 1.0f, 100.0f, 3.0f));
    const float predelay = clampParam(r->fPredelay, 0.0f, kMaxPredelayMs, 4.0f);
    // The line is written before it is read, so the newest sample sits one frame back.
    const auto delay = static_cast<std::size_t>(std::lround(predelay * 0.001f * sampleRate_)) + 1;
    tapLeft_.setDelay(delay);
    tapRight_.setDelay(delay);
    if (!started_) {
        makeUp_.snapToTarget();
        thresholdDb_.snapToTarget();
        slope_.snapToTarget();
        tapLeft_.snap();
        tapRight_.snap();
    }
}

void Compressor::process(float* stereo, std::size_t frames) noexcept {
    started_ = true;
    DenormalGuard guard;
    float ms = meanSquare_;
    float reduction = reductionDb_;
    for (std::size_t i = 0; i < frames; ++i) {
        const float l = stereo[2 * i];
        const float r = stereo[2 * i + 1];
        // Stereo link: the detector follows the larger squared channel, so both channels always
        // get the same gain.
        ms += detectorCoef_ * (std::max(l * l, r * r) - ms);
        // The tiny offset keeps log2 finite on silence; a full-scale sine settles at a mean square
        // of 0.5, which reads -3.01 + 3.01 = 0 dB.
        const float levelDb = kDbPerOctave * std::log2(ms + 1e-20f) + kSineOffsetDb;

        const float over = levelDb - thresholdDb_.next();
        const float slope = slope_.next();
        float target;
        // Soft knee 4 dB wide: with slope 0.75, over = 0 gives -0.75 * 2 * 2 / 8 = -0.375 dB, and
        // over = 2 gives -1.5 dB from both branches, so the curve has no step.
        if (over <= -0.5f * kKneeDb) {
            target = 0.0f;
        } else if (over >= 0.5f * kKneeDb) {
            target = -slope * over;
        } else {
            const float k = over + 0.5f * kKneeDb;
            target = -slope * k * k / (2.0f * kKneeDb);
        }
        // Moving toward more reduction (a lower target) uses the attack time; backing off uses the
        // release time.
        const float coef = target < reduction ? attackCoef_ : releaseCoef_;
        reduction = target + coef * (reduction - target);

        // 2^(dB / 6.0206) equals 10^(dB / 20), so -6.02 dB gives 0.5.
        const float gain = std::exp2(reduction * (1.0f / 6.02059991f)) * makeUp_.next();
        left_.write(l);
        right_.write(r);
        // The gain comes from the current input but scales the delayed samples, which is what lets
        // the reduction lead the peak.
        stereo[2 * i] = tapLeft_.read(left_) * gain;
        stereo[2 * i + 1] = tapRight_.read(right_) * gain;
    }
    if (!std::isfinite(ms) || !std::isfinite(reduction)) {
        // A non-finite sample from upstream must not freeze the detector.
        ms = 0;
        reduction = 0;
    }
    meanSquare_ = flushTiny(ms);
    reductionDb_ = reduction;
}

void Compressor::reset() noexcept {
    left_.clear();
    right_.clear();
    tapLeft_.snap();
    tapRight_.snap();
    makeUp_.snapToTarget();
    thresholdDb_.snapToTarget();
    slope_.snapToTarget();
    meanSquare_ = 0;
    reductionDb_ = 0;
}

}  // namespace noctiva::audio::fx
