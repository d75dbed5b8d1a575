/*
 * Multiplies both channels by a 0..1 wave that blends, by squareShare_, a triangle and a
 * steep-edged square derived from that triangle.
 */
#include "audio/effects/gargle.hpp"

#include <algorithm>
#include <cmath>

#include "audio/effects/lfo.hpp"

namespace noctiva::audio::fx {

namespace {
constexpr float kShapeSeconds = 0.02f;
constexpr float kMaxEdgeSeconds = 0.0005f;
}  // namespace

Gargle::Gargle(int sampleRate) : sampleRate_(static_cast<float>(sampleRate)) {
    squareShare_.setRampFrames(std::max(1, static_cast<int>(kShapeSeconds * sampleRate_)));
    setParameters(defaultRecord(EffectType::Gargle));
}

void Gargle::setParameters(const EffectRecord& record) noexcept {
    const auto* r = std::get_if<GargleRecord>(&record);
    if (r == nullptr) {
        return;
    }
    const float rate = static_cast<float>(std::clamp<std::uint32_t>(r->dwRateHz, 1, 1000));
    phaseStep_ = rate / sampleRate_;
    // The triangle climbs 2 per cycle; the square is the triangle steepened so that its edge
    // lasts `edge` seconds.
    const float edge = std::min(kMaxEdgeSeconds, 0.125f / rate);
    // At 20 Hz the edge is 0.5 ms and the slope is 50. The square crosses 0..1 while the triangle
    // moves 1/50, which takes 0.5 ms at 2 per cycle and 20 cycles per second.
    edgeSlope_ = 1.0f / (2.0f * rate * edge);
    squareShare_.setTarget(r->dwWaveShape == 0 ? 0.0f : 1.0f);
    if (!started_) {
        squareShare_.snapToTarget();
    }
}

void Gargle::process(float* stereo, std::size_t frames) noexcept {
    started_ = true;
    for (std::size_t n = 0; n < frames; ++n) {
        phase_ += phaseStep_;
        // One subtraction keeps the phase in [0, 1) while phaseStep_ stays below 1, as it does for
        // rates from the factory (at most 1000 / 8000 = 0.125).
        if (phase_ >= 1.0f) {
            phase_ -= 1.0f;
        }
        const float triangle = 1.0f - std::fabs(1.0f - 2.0f * phase_);
        // The square is centred on triangle = 0.5, so square and triangle share their midpoint
        // crossings.
        const float square = std::clamp((triangle - 0.5f) * edgeSlope_ + 0.5f, 0.0f, 1.0f);
        const float share = squareShare_.next();
        const float gain = triangle + share * (square - triangle);
        stereo[2 * n] *= gain;
        stereo[2 * n + 1] *= gain;
    }
}

void Gargle::reset() noexcept {
    phase_ = 0;
    squareShare_.snapToTarget();
}

}  // namespace noctiva::audio::fx
