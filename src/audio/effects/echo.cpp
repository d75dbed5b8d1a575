/*
 * A stereo feedback delay. Each frame reads both lines through their taps and feeds the repeats,
 * straight or crossed, back in with the input. It also mixes the repeats into the output.
 * setParameters sets smoothed targets and tap delays, which are snapped until process first runs;
 * reset clears the lines and snaps.
 */
#include "audio/effects/echo.hpp"

#include <algorithm>
#include <cmath>

#include "audio/effects/dsp_util.hpp"

namespace noctiva::audio::fx {

namespace {
constexpr float kMaxDelayMs = 2000.0f;
// Caps the loop gain, so each repeat is at least 20 * log10(0.99), about 0.087 dB, softer than the
// one before.
constexpr float kMaxLoopGain = 0.99f;
constexpr float kRampSeconds = 0.03f;
constexpr float kTapFadeSeconds = 0.03f;

// 2000 ms at 48 kHz is 96000 frames; the +2 leaves room for the longest tap.
std::size_t lineLength(int sampleRate) {
    return static_cast<std::size_t>(std::ceil(kMaxDelayMs * 0.001f * sampleRate)) + 2;
}

// Unity below full scale; above it the excess is squeezed so the output never exceeds 2.
inline float softLimit(float v) {
    const float a = std::fabs(v);
    if (a <= 1.0f) {
        return v;
    }
    // The excess over 1 is mapped by x / (1 + x) and the sign is kept: an input of 3 gives 1 +
    // 2/3, about 1.67.
    const float over = a - 1.0f;
    return std::copysign(1.0f + over / (1.0f + over), v);
}
}  // namespace

Echo::Echo(int sampleRate)
    : framesPerMs_(0.001f * static_cast<float>(sampleRate)),
      left_(lineLength(sampleRate)),
      right_(lineLength(sampleRate)),
      tapLeft_(1, static_cast<int>(kTapFadeSeconds * static_cast<float>(sampleRate))),
      tapRight_(1, static_cast<int>(kTapFadeSeconds * static_cast<float>(sampleRate))) {
    const int ramp = std::max(1, static_cast<int>(kRampSeconds * static_cast<float>(sampleRate)));
    mix_.setRampFrames(ramp);
    feedback_.setRampFrames(ramp);
    cross_.setRampFrames(ramp);
    setParameters(defaultRecord(EffectType::Echo));
}

void Echo::setParameters(const EffectRecord& record) noexcept {
    const auto* r = std::get_if<EchoRecord>(&record);
    if (r == nullptr) {
        return;
    }
    mix_.setTarget(clampParam(r->fWetDryMix, 0.0f, 100.0f, 50.0f) * 0.01f);
    feedback_.setTarget(
        std::min(kMaxLoopGain, clampParam(r->fFeedback, 0.0f, 100.0f, 50.0f) * 0.01f));
    // Delay in whole frames, clamped to 1..2000 ms and never below 1 frame: 500 ms at 44.1 kHz is
    // 22050 frames.
    auto frames = [this](float ms) {
        return std::max<std::size_t>(
            1, static_cast<std::size_t>(
                   std::lround(clampParam(ms, 1.0f, kMaxDelayMs, 500.0f) * framesPerMs_)));
    };
    tapLeft_.setDelay(frames(r->fLeftDelay));
    tapRight_.setDelay(frames(r->fRightDelay));
    // Any nonzero lPanDelay crosses the repeats.
    cross_.setTarget(r->lPanDelay != 0 ? 1.0f : 0.0f);
    if (!started_) {
        snapAll();
    }
}

void Echo::snapAll() {
    mix_.snapToTarget();
    feedback_.snapToTarget();
    cross_.snapToTarget();
    tapLeft_.snap();
    tapRight_.snap();
}

void Echo::process(float* stereo, std::size_t frames) noexcept {
    started_ = true;
    DenormalGuard guard;
    float written = 0;  // sum of what entered the lines, to catch a non-finite sample
    for (std::size_t n = 0; n < frames; ++n) {
        const float xL = stereo[2 * n];
        const float xR = stereo[2 * n + 1];
        // The taps read before the write, so a delay d returns the sample written d frames
        // earlier.
        const float wL = tapLeft_.read(left_);
        const float wR = tapRight_.read(right_);
        const float fb = feedback_.next();
        const float cross = cross_.next();
        // With cross at 1, each line is fed the other line's repeat.
        const float backL = wL + cross * (wR - wL);
        const float backR = wR + cross * (wL - wR);
        const float inL = flushTiny(softLimit(xL + fb * backL));
        const float inR = flushTiny(softLimit(xR + fb * backR));
        left_.write(inL);
        right_.write(inR);
        written += inL + inR;
        const float mix = mix_.next();
        // Mix 0 passes the dry input; mix 1 passes only the repeats.
        stereo[2 * n] = xL + mix * (wL - xL);
        stereo[2 * n + 1] = xR + mix * (wR - xR);
    }
    if (!std::isfinite(written)) {
        // A non-finite sample from upstream must not circulate in the lines.
        left_.clear();
        right_.clear();
    }
}

void Echo::reset() noexcept {
    left_.clear();
    right_.clear();
    snapAll();
}

}  // namespace noctiva::audio::fx
