/*
 * A single peaking biquad applied to both channels. Center (held as log2), bandwidth and gain are
 * smoothed. Every kBlock frames, startBlock designs the coefficients for the end of the block and
 * sets a per-frame step, so processRun ramps coef_ linearly toward them. process splits each
 * buffer at block boundaries and skips all work while the filter is flat, settled and silent.
 */
#include "audio/effects/param_eq.hpp"

#include <cmath>
#include <numbers>

#include "audio/effects/dsp_util.hpp"

namespace noctiva::audio::fx {

namespace {
constexpr float kMinCenter = 80.0f;
constexpr float kMaxCenter = 16000.0f;
constexpr float kRampSeconds = 0.03f;
constexpr float kStateSilence = 1e-9f;
}  // namespace

ParamEq::ParamEq(int sampleRate)
    : sampleRate_(sampleRate),
      maxCenter_(std::min(kMaxCenter, 0.45f * static_cast<float>(sampleRate))) {
    const int ramp = std::max(1, static_cast<int>(kRampSeconds * static_cast<float>(sampleRate)));
    log2Center_.setRampFrames(ramp);
    bandwidth_.setRampFrames(ramp);
    gainDb_.setRampFrames(ramp);
    setParameters(defaultRecord(EffectType::ParamEq));
}

void ParamEq::setParameters(const EffectRecord& record) noexcept {
    const auto* r = std::get_if<ParamEqRecord>(&record);
    if (r == nullptr) {
        return;
    }
    const float center = clampParam(r->fCenter, kMinCenter, maxCenter_, 1000.0f);
    // Gliding in log2 moves the center evenly in octaves; 1000 Hz is about 9.97.
    log2Center_.setTarget(std::log2(center));
    // Twelfths of an octave: designFor divides by 12, so 12 is one octave and 36 is three.
    bandwidth_.setTarget(clampParam(r->fBandwidth, 1.0f, 36.0f, 12.0f));
    gainDb_.setTarget(clampParam(r->fGain, -15.0f, 15.0f, 0.0f));
    if (!started_) {
        // Nothing has been played yet: take the values at once rather than gliding from the
        // defaults through the first milliseconds of the track.
        log2Center_.snapToTarget();
        bandwidth_.snapToTarget();
        gainDb_.snapToTarget();
        coef_ = designFor(log2Center_.current(), bandwidth_.current(), gainDb_.current());
        step_ = {0, 0, 0, 0, 0};
        // blockLeft_ at 0 makes the first process call start a fresh block from these
        // coefficients.
        blockLeft_ = 0;
    }
}

ParamEq::Coefficients ParamEq::designFor(float log2Center, float bandwidth, float gainDb) const {
    // The center in radians per frame: 1000 Hz at 48 kHz gives about 0.131.
    const double w0 =
        2.0 * std::numbers::pi * std::exp2(static_cast<double>(log2Center)) / sampleRate_;
    // Amplitude factor: 0 dB gives 1, which makes the b terms equal the a terms; +15 dB gives
    // about 2.37.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double sinW = std::sin(w0);
    const double cosW = std::cos(w0);
    // Bandwidth in octaves, pre-warped so that the digital band edges land where asked.
    const double octaves = bandwidth / 12.0;
    const double alpha =
        std::min(sinW * std::sinh(std::numbers::ln2 / 2.0 * octaves * w0 / sinW), 8.0);
    // Every term is divided by a0, so the recursion has an implicit leading 1.
    const double a0 = 1.0 + alpha / a;
    Coefficients c;
    c.b0 = static_cast<float>((1.0 + alpha * a) / a0);
    c.b1 = static_cast<float>(-2.0 * cosW / a0);
    c.b2 = static_cast<float>((1.0 - alpha * a) / a0);
    // In this peaking form, the first feedforward and feedback terms coincide.
    c.a1 = c.b1;
    c.a2 = static_cast<float>((1.0 - alpha / a) / a0);
    return c;
}

void ParamEq::startBlock() {
    blockLeft_ = kBlock;
    // With no smoother moving, a pending glide ends here; otherwise the coefficients stay as they
    // are.
    if (!log2Center_.isSmoothing() && !bandwidth_.isSmoothing() && !gainDb_.isSmoothing()) {
        if (isGliding()) {
            // The glide has ended: land exactly on the final design (exact identity at 0 dB).
            coef_ = designFor(log2Center_.current(), bandwidth_.current(), gainDb_.current());
            step_ = {0, 0, 0, 0, 0};
        }
        return;
    }
    // This is the end-of-block design, built from the values that advance(kBlock) returns.
    // processRun adds one step before each frame, so coef_ arrives at it, up to rounding, on the
    // block's last frame.
    const Coefficients target =
        designFor(log2Center_.advance(kBlock), bandwidth_.advance(kBlock), gainDb_.advance(kBlock));
    const float n = static_cast<float>(kBlock);
    step_.b0 = (target.b0 - coef_.b0) / n;
    step_.b1 = (target.b1 - coef_.b1) / n;
    step_.b2 = (target.b2 - coef_.b2) / n;
    step_.a1 = (target.a1 - coef_.a1) / n;
    step_.a2 = (target.a2 - coef_.a2) / n;
}

bool ParamEq::isGliding() const {
    return step_.b0 != 0 || step_.b1 != 0 || step_.b2 != 0 || step_.a1 != 0 || step_.a2 != 0;
}

bool ParamEq::isIdle() const {
    // Requires 0 dB gain (identity coefficients), no smoothing or glide, and all four state values
    // below 1e-9.
    return gainDb_.current() == 0.0f && !gainDb_.isSmoothing() && !log2Center_.isSmoothing() &&
           !bandwidth_.isSmoothing() && !isGliding() && std::fabs(s1_[0]) < kStateSilence &&
           std::fabs(s1_[1]) < kStateSilence && std::fabs(s2_[0]) < kStateSilence &&
           std::fabs(s2_[1]) < kStateSilence;
}

void ParamEq::process(float* stereo, std::size_t frames) noexcept {
    started_ = true;
    if (isIdle()) {
        // Flat and settled: pass the signal through untouched.
        s1_[0] = s1_[1] = s2_[0] = s2_[1] = 0;
        return;
    }
    DenormalGuard guard;
    while (frames > 0) {
        if (blockLeft_ == 0) {
            startBlock();
        }
        // A run ends at the block boundary: with 10 frames left in the block and 64 to process, 10
        // run now and a new block starts for the other 54.
        const std::size_t run = std::min<std::size_t>(frames, static_cast<std::size_t>(blockLeft_));
        processRun(stereo, run);
        blockLeft_ -= static_cast<int>(run);
        stereo += run * 2;
        frames -= run;
    }
}

void ParamEq::processRun(float* stereo, std::size_t frames) {
    // Transposed direct form II: the best-behaved form in single precision, and exactly the
    // identity when b == a.
    float l1 = s1_[0], l2 = s2_[0], r1 = s1_[1], r2 = s2_[1];
    Coefficients c = coef_;
    const bool gliding = isGliding();
    for (std::size_t i = 0; i < frames; ++i) {
        // The step is added before the frame is filtered, so the first frame of a block already
        // moves off the old design.
        if (gliding) {
            c.b0 += step_.b0;
            c.b1 += step_.b1;
            c.b2 += step_.b2;
            c.a1 += step_.a1;
            c.a2 += step_.a2;
        }
        const float xl = stereo[2 * i];
        const float xr = stereo[2 * i + 1];
        const float yl = c.b0 * xl + l1;
        const float yr = c.b0 * xr + r1;
        l1 = c.b1 * xl - c.a1 * yl + l2;
        r1 = c.b1 * xr - c.a1 * yr + r2;
        l2 = c.b2 * xl - c.a2 * yl;
        r2 = c.b2 * xr - c.a2 * yr;
        stereo[2 * i] = yl;
        stereo[2 * i + 1] = yr;
    }
    // The ramped coefficients are kept, so a block split across calls continues where it stopped.
    coef_ = c;
    if (!std::isfinite(l1 + l2 + r1 + r2)) {
        // A non-finite sample from upstream must not stick in the filter's memory.
        l1 = l2 = r1 = r2 = 0;
    }
    s1_[0] = flushTiny(l1);
    s2_[0] = flushTiny(l2);
    s1_[1] = flushTiny(r1);
    s2_[1] = flushTiny(r2);
}

// Zeroes the state, snaps the smoothers and redesigns; blockLeft_ at 0 makes the next process call
// start a block.
void ParamEq::reset() noexcept {
    s1_[0] = s1_[1] = s2_[0] = s2_[1] = 0;
    log2Center_.snapToTarget();
    bandwidth_.snapToTarget();
    gainDb_.snapToTarget();
    coef_ = designFor(log2Center_.current(), bandwidth_.current(), gainDb_.current());
    step_ = {0, 0, 0, 0, 0};
    blockLeft_ = 0;
}

}  // namespace noctiva::audio::fx
