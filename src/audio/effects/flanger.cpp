/*
 * Sweeps a per-channel delay with an LFO and mixes the delayed, fed-back signal with the input.
 * Each frame advances the right channel's phase-offset glide and the left LFO phase, then blends
 * triangle and sine by sineShare_. It turns the LFO value into a fractional delay and reads the
 * line with linear interpolation, then writes input plus feedback. setParameters sets smoothed
 * targets and a fixed-step offset glide, all snapped until process first runs.
 */
#include "audio/effects/flanger.hpp"

#include <algorithm>
#include <cmath>

#include "audio/effects/dsp_util.hpp"
#include "audio/effects/lfo.hpp"

namespace noctiva::audio::fx {

namespace {
constexpr float kMaxDelayMs = 4.0f;
constexpr float kMaxSweepMs = 2.0f;
constexpr float kRampSeconds = 0.05f;
constexpr float kShapeSeconds = 0.1f;
constexpr float kPhaseGlideSeconds = 0.1f;

// At 48 kHz, 6 ms is 288 frames; the +4 covers the extra neighbour that readLinear reads past the
// longest delay.
std::size_t lineLength(int sampleRate) {
    return static_cast<std::size_t>(
               std::ceil((kMaxDelayMs + kMaxSweepMs) * 0.001f * static_cast<float>(sampleRate))) +
           4;
}
}  // namespace

Flanger::Flanger(int sampleRate)
    : sampleRate_(static_cast<float>(sampleRate)),
      framesPerMs_(0.001f * static_cast<float>(sampleRate)),
      left_(lineLength(sampleRate)),
      right_(lineLength(sampleRate)) {
    const int ramp = std::max(1, static_cast<int>(kRampSeconds * sampleRate_));
    mix_.setRampFrames(ramp);
    feedback_.setRampFrames(ramp);
    delayMs_.setRampFrames(ramp);
    sweepMs_.setRampFrames(ramp);
    sineShare_.setRampFrames(std::max(1, static_cast<int>(kShapeSeconds * sampleRate_)));
    setParameters(defaultRecord(EffectType::Flanger));
}

void Flanger::setParameters(const EffectRecord& record) noexcept {
    const auto* r = std::get_if<FlangerRecord>(&record);
    if (r == nullptr) {
        return;
    }
    mix_.setTarget(clampParam(r->fWetDryMix, 0.0f, 100.0f, 50.0f) * 0.01f);
    sweepMs_.setTarget(clampParam(r->fDepth, 0.0f, 100.0f, 100.0f) * 0.01f * kMaxSweepMs);
    feedback_.setTarget(clampParam(r->fFeedback, -99.0f, 99.0f, 0.0f) * 0.01f);
    // Cycles per frame: 0.25 Hz at 48 kHz advances about 5.2e-6 per frame, and 0 Hz holds the LFO
    // still.
    phaseStep_ = clampParam(r->fFrequency, 0.0f, 10.0f, 0.25f) / sampleRate_;
    sineShare_.setTarget(r->lWaveform == 0 ? 0.0f : 1.0f);
    delayMs_.setTarget(clampParam(r->fDelay, 0.0f, kMaxDelayMs, 2.0f));
    // lPhase 0..4 maps to offsets of -0.5, -0.25, 0, 0.25 and 0.5 cycles, wrapped into [0, 1).
    const int phase = std::clamp(r->lPhase, 0, 4);
    // -180 and 180 degrees are the same position of the right LFO.
    const float offset = wrapPhase(static_cast<float>(phase - 2) * 0.25f);
    // Glide the right channel's LFO there the shorter way round the cycle.
    float delta = offset - wrapPhase(rightOffset_);
    // This takes the shortest way round: from 0.9 to 0.25, the raw delta of -0.65 becomes 0.35, a
    // forward glide.
    delta -= std::round(delta);
    rightOffsetTarget_ = rightOffset_ + delta;
    // The step covers the glide in 100 ms, which is 4800 frames at 48 kHz.
    rightOffsetStep_ = delta / std::max(1.0f, kPhaseGlideSeconds * sampleRate_);
    if (!started_) {
        snapAll();
    }
}

void Flanger::snapAll() {
    mix_.snapToTarget();
    feedback_.snapToTarget();
    delayMs_.snapToTarget();
    sweepMs_.snapToTarget();
    sineShare_.snapToTarget();
    rightOffset_ = wrapPhase(rightOffsetTarget_);
    rightOffsetTarget_ = rightOffset_;
    rightOffsetStep_ = 0;
}

void Flanger::process(float* stereo, std::size_t frames) noexcept {
    started_ = true;
    DenormalGuard guard;
    float written = 0;  // sum of what entered the lines, to catch a non-finite sample
    for (std::size_t n = 0; n < frames; ++n) {
        if (rightOffsetStep_ != 0) {
            rightOffset_ += rightOffsetStep_;
            // The glide stops once the offset reaches or passes the target in the step's
            // direction; the offset is then wrapped back into [0, 1).
            if ((rightOffsetStep_ > 0) == (rightOffset_ >= rightOffsetTarget_)) {
                rightOffset_ = wrapPhase(rightOffsetTarget_);
                rightOffsetTarget_ = rightOffset_;
                rightOffsetStep_ = 0;
            }
        }
        phase_ = wrapPhase(phase_ + phaseStep_);
        const float phaseRight = wrapPhase(phase_ + rightOffset_);
        const float sine = sineShare_.next();
        const float lfoL =
            triangleCycle(phase_) + sine * (sineCycle(phase_) - triangleCycle(phase_));
        const float lfoR =
            triangleCycle(phaseRight) + sine * (sineCycle(phaseRight) - triangleCycle(phaseRight));
        // 0.5 * (1 + lfo) runs from 0 to 1, so the delay spans base to base + sweep: a 2 ms base
        // with a 2 ms sweep gives 2..4 ms, or 96..192 frames at 48 kHz.
        const float base = delayMs_.next();
        const float sweep = sweepMs_.next();
        const float mix = mix_.next();
        const float fb = feedback_.next();
        // At least one frame: the feedback path cannot be shorter than that.
        const float dL = std::max(1.0f, (base + sweep * 0.5f * (1.0f + lfoL)) * framesPerMs_);
        const float dR = std::max(1.0f, (base + sweep * 0.5f * (1.0f + lfoR)) * framesPerMs_);
        const float xL = stereo[2 * n];
        const float xR = stereo[2 * n + 1];
        // Reading at a fractional delay lets the swept delay move smoothly from frame to frame.
        const float wL = left_.readLinear(dL);
        const float wR = right_.readLinear(dR);
        const float inL = flushTiny(xL + fb * wL);
        const float inR = flushTiny(xR + fb * wR);
        left_.write(inL);
        right_.write(inR);
        written += inL + inR;
        stereo[2 * n] = xL + mix * (wL - xL);
        stereo[2 * n + 1] = xR + mix * (wR - xR);
    }
    if (!std::isfinite(written)) {
        // A non-finite sample from upstream must not circulate in the lines.
        left_.clear();
        right_.clear();
    }
}

// Restarts the LFO at phase 0 and snaps all glides, including the channel offset.
void Flanger::reset() noexcept {
    left_.clear();
    right_.clear();
    phase_ = 0;
    snapAll();
}

}  // namespace noctiva::audio::fx
