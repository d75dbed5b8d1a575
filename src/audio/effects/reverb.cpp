#include "audio/effects/reverb.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/effects/dsp_util.hpp"
#include "audio/effects/lfo.hpp"

namespace noctiva::audio::fx {

namespace {
constexpr float kRampSeconds = 0.05f;
constexpr float kShelfHz = 5000.0f;
// Where the high-frequency decay time is exactly fReverbTime * fHighFreqRTRatio.
constexpr float kReferenceHz = 16000.0f;
constexpr float kModulationMs = 0.3f;
// Line lengths in ms, each rounded up to a prime number of frames so that no two lines share a
// common factor (their resonances never line up); the mean, about 48 ms, sets the echo density.
constexpr std::array<float, 8> kLineMs = {29.7f, 34.3f, 38.9f, 43.3f, 49.1f, 55.7f, 61.3f, 67.9f};
// Input diffusers: lengths in ms and all-pass gains.
constexpr std::array<float, 4> kDiffuserMs = {4.77f, 3.59f, 12.73f, 9.30f};
constexpr std::array<float, 4> kDiffuserGain = {0.75f, 0.75f, 0.625f, 0.625f};
constexpr std::array<float, 4> kModulationHz = {0.53f, 0.71f, 0.87f, 1.13f};
// The network's outputs: two orthogonal rows of the Hadamard matrix, so left and right are
// decorrelated and the image is wide.
constexpr std::array<float, 8> kOutLeft = {1, 1, 1, 1, -1, -1, -1, -1};
constexpr std::array<float, 8> kOutRight = {1, -1, 1, -1, 1, -1, 1, -1};
constexpr std::array<float, 8> kInSign = {1, -1, 1, 1, -1, 1, -1, -1};

bool isPrime(std::size_t n) {
    if (n < 2) {
        return false;
    }
    for (std::size_t d = 2; d * d <= n; ++d) {
        if (n % d == 0) {
            return false;
        }
    }
    return true;
}

std::size_t primeAtLeast(std::size_t n) {
    while (!isPrime(n)) {
        ++n;
    }
    return n;
}

std::size_t msToFrames(float ms, float sampleRate) {
    return std::max<std::size_t>(1,
                                 static_cast<std::size_t>(std::lround(ms * 0.001f * sampleRate)));
}

// In-place 8-point Hadamard transform, scaled to keep energy (an orthogonal, lossless mix).
inline void hadamard8(float* v) {
    for (int span = 1; span < 8; span <<= 1) {
        for (int i = 0; i < 8; i += 2 * span) {
            for (int j = i; j < i + span; ++j) {
                const float a = v[j];
                const float b = v[j + span];
                v[j] = a + b;
                v[j + span] = a - b;
            }
        }
    }
    constexpr float kScale = 0.353553391f;  // 1/sqrt(8)
    for (int i = 0; i < 8; ++i) {
        v[i] *= kScale;
    }
}

std::array<DelayLine, 8> makeLines(float sampleRate, float modulationFrames) {
    auto make = [&](int i) {
        return DelayLine(primeAtLeast(msToFrames(kLineMs[i], sampleRate)) +
                         static_cast<std::size_t>(modulationFrames) + 2);
    };
    return {make(0), make(1), make(2), make(3), make(4), make(5), make(6), make(7)};
}
}  // namespace

Reverb::Reverb(int sampleRate)
    : sampleRate_(static_cast<float>(sampleRate)),
      lines_(makeLines(static_cast<float>(sampleRate), kModulationMs * 0.001f * sampleRate)),
      diffusers_{Diffuser{DelayLine(msToFrames(kDiffuserMs[0], sampleRate)),
                          msToFrames(kDiffuserMs[0], sampleRate), kDiffuserGain[0]},
                 Diffuser{DelayLine(msToFrames(kDiffuserMs[1], sampleRate)),
                          msToFrames(kDiffuserMs[1], sampleRate), kDiffuserGain[1]},
                 Diffuser{DelayLine(msToFrames(kDiffuserMs[2], sampleRate)),
                          msToFrames(kDiffuserMs[2], sampleRate), kDiffuserGain[2]},
                 Diffuser{DelayLine(msToFrames(kDiffuserMs[3], sampleRate)),
                          msToFrames(kDiffuserMs[3], sampleRate), kDiffuserGain[3]}},
      modDepth_(kModulationMs * 0.001f * static_cast<float>(sampleRate)) {
    for (int i = 0; i < kLines; ++i) {
        lineDelay_[i] = static_cast<float>(primeAtLeast(msToFrames(kLineMs[i], sampleRate_)));
    }
    for (int i = 0; i < kModulated; ++i) {
        modStep_[i] = kModulationHz[i] / sampleRate_;
        modPhase_[i] = 0.25f * static_cast<float>(i);
        modDelay_[i] = lineDelay_[i] + modDepth_ * sineCycle(modPhase_[i]);
    }
    const double k =
        std::tan(std::numbers::pi * std::min(kShelfHz, 0.4f * sampleRate_) / sampleRate_);
    shelfPole_ = static_cast<float>((1.0 - k) / (1.0 + k));
    referenceW_ = 2.0 * std::numbers::pi * std::min(kReferenceHz, 0.4f * sampleRate_) / sampleRate_;
    const int ramp = std::max(1, static_cast<int>(kRampSeconds * sampleRate_));
    inGain_.setRampFrames(ramp);
    mixGain_.setRampFrames(ramp);
    log2TimeMs_.setRampFrames(ramp);
    ratio_.setRampFrames(ramp);
    setParameters(defaultRecord(EffectType::Reverb));
}

void Reverb::setParameters(const EffectRecord& record) noexcept {
    const auto* r = std::get_if<ReverbRecord>(&record);
    if (r == nullptr) {
        return;
    }
    inGain_.setTarget(dbToGain(clampParam(r->fInGain, -96.0f, 0.0f, 0.0f)));
    mixGain_.setTarget(dbToGain(clampParam(r->fReverbMix, -96.0f, 0.0f, -10.0f)));
    log2TimeMs_.setTarget(std::log2(clampParam(r->fReverbTime, 0.001f, 3000.0f, 1000.0f)));
    ratio_.setTarget(clampParam(r->fHighFreqRTRatio, 0.001f, 0.999f, 0.5f));
    if (!started_) {
        inGain_.snapToTarget();
        mixGain_.snapToTarget();
        log2TimeMs_.snapToTarget();
        ratio_.snapToTarget();
        updateDecay(log2TimeMs_.current(), ratio_.current());
    }
}

void Reverb::updateDecay(float log2TimeMs, float ratio) {
    // A pass through a line of m frames must lose 60 dB * m / (T * rate): `low` is that gain at
    // low and middle frequencies, `high` the gain for T * ratio, wanted at the reference
    // frequency near the top of the band.
    //
    // The shelf H(z) = (b0 + b1/z) / (1 - p/z) with b0 = beta + alpha * g, b1 = beta - alpha * g
    // has |H|^2 = (4 beta^2 cos^2(w/2) + 4 alpha^2 g^2 sin^2(w/2)) / |1 - p e^-jw|^2, gain `low`
    // at DC and g at Nyquist; g is solved so that |H| is exactly `high` at the reference.
    const double timeFrames = std::exp2(static_cast<double>(log2TimeMs)) * 0.001 * sampleRate_;
    const double p = shelfPole_;
    const double k = (1.0 - p) / (1.0 + p);
    const double alpha = 1.0 / (1.0 + k);
    const double c = std::cos(0.5 * referenceW_);
    const double sn = std::sin(0.5 * referenceW_);
    const double denom = 1.0 - 2.0 * p * std::cos(referenceW_) + p * p;
    for (int i = 0; i < kLines; ++i) {
        const double m = lineDelay_[i];
        const double low = std::pow(10.0, -3.0 * m / timeFrames);
        const double high = std::pow(10.0, -3.0 * m / (timeFrames * ratio));
        const double beta = low * k / (1.0 + k);
        const double g2 =
            (high * high * denom - 4.0 * beta * beta * c * c) / (4.0 * alpha * alpha * sn * sn);
        const double g = g2 > 0.0 ? std::sqrt(g2) : 0.0;
        shelves_[i].b0 = static_cast<float>(beta + alpha * g);
        shelves_[i].b1 = static_cast<float>(beta - alpha * g);
    }
}

void Reverb::process(float* stereo, std::size_t frames) noexcept {
    started_ = true;
    DenormalGuard guard;
    while (frames > 0) {
        if (blockLeft_ == 0) {
            blockLeft_ = kBlock;
            // The modulation is slow: its delays are computed once a block and interpolated.
            for (int i = 0; i < kModulated; ++i) {
                modPhase_[i] = wrapPhase(modPhase_[i] + modStep_[i] * kBlock);
                const float target = lineDelay_[i] + modDepth_ * sineCycle(modPhase_[i]);
                modDelayStep_[i] = (target - modDelay_[i]) / kBlock;
            }
            if (log2TimeMs_.isSmoothing() || ratio_.isSmoothing()) {
                updateDecay(log2TimeMs_.advance(kBlock), ratio_.advance(kBlock));
            }
        }
        const std::size_t run = std::min<std::size_t>(frames, static_cast<std::size_t>(blockLeft_));
        processRun(stereo, run);
        blockLeft_ -= static_cast<int>(run);
        stereo += run * 2;
        frames -= run;
    }
    // A non-finite sample from upstream must not live on in the tail forever.
    for (const Shelf& s : shelves_) {
        if (!std::isfinite(s.y1) || !std::isfinite(s.x1)) {
            clearState();
            break;
        }
    }
}

void Reverb::processRun(float* stereo, std::size_t frames) {
    float out[kLines];
    for (std::size_t n = 0; n < frames; ++n) {
        const float inGain = inGain_.next();
        const float mix = mixGain_.next();
        float x = 0.5f * (stereo[2 * n] + stereo[2 * n + 1]) * inGain;
        for (Diffuser& d : diffusers_) {
            const float delayed = d.line.read(d.delay);
            const float v = x + d.gain * delayed;
            d.line.write(v);
            x = delayed - d.gain * v;
        }
        for (int i = 0; i < kLines; ++i) {
            float raw;
            if (i < kModulated) {
                modDelay_[i] += modDelayStep_[i];
                // First-order all-pass interpolation: unlike linear interpolation it keeps every
                // frequency at full level, so the modulated lines do not darken the tail. The
                // fraction is kept in [0.5, 1.5) where the all-pass pole stays small.
                const float d = modDelay_[i];
                const float whole = std::floor(d - 0.5f);
                const float frac = d - whole;
                const float eta = (1.0f - frac) / (1.0f + frac);
                const auto w = static_cast<std::size_t>(whole);
                raw = eta * lines_[i].read(w) + lines_[i].read(w + 1) - eta * allpassState_[i];
                allpassState_[i] = raw;
            } else {
                raw = lines_[i].read(static_cast<std::size_t>(lineDelay_[i]));
            }
            Shelf& s = shelves_[i];
            const float y = s.b0 * raw + s.b1 * s.x1 + shelfPole_ * s.y1;
            s.x1 = raw;
            s.y1 = y;
            out[i] = y;
        }
        float wetL = 0, wetR = 0;
        for (int i = 0; i < kLines; ++i) {
            wetL += kOutLeft[i] * out[i];
            wetR += kOutRight[i] * out[i];
        }
        hadamard8(out);
        for (int i = 0; i < kLines; ++i) {
            lines_[i].write(flushTiny(out[i] + kInSign[i] * x));
        }
        constexpr float kOutScale = 0.353553391f;
        stereo[2 * n] += wetL * kOutScale * mix;
        stereo[2 * n + 1] += wetR * kOutScale * mix;
    }
}

void Reverb::clearState() {
    for (DelayLine& l : lines_) {
        l.clear();
    }
    for (Diffuser& d : diffusers_) {
        d.line.clear();
    }
    for (Shelf& s : shelves_) {
        s.x1 = s.y1 = 0;
    }
    allpassState_.fill(0.0f);
}

void Reverb::reset() noexcept {
    clearState();
    inGain_.snapToTarget();
    mixGain_.snapToTarget();
    log2TimeMs_.snapToTarget();
    ratio_.snapToTarget();
    updateDecay(log2TimeMs_.current(), ratio_.current());
    blockLeft_ = 0;
}

}  // namespace noctiva::audio::fx
