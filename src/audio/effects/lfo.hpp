#pragma once

#include <cmath>

namespace noctiva::audio::fx {

// Wraps a phase in cycles into [0, 1).
inline float wrapPhase(float phase) {
    return phase - std::floor(phase);
}

// sin(2*pi*phase) for a phase in [0, 1), by a polynomial (error below 1e-4): cheap enough to
// run per sample and per channel.
inline float sineCycle(float phase) {
    // Fold into [-0.25, 0.25] of a cycle, where sine is odd and monotonic.
    float x = phase < 0.5f ? phase : phase - 1.0f;  // [-0.5, 0.5)
    if (x > 0.25f) {
        x = 0.5f - x;
    } else if (x < -0.25f) {
        x = -0.5f - x;
    }
    const float t = x * 6.28318531f;
    const float t2 = t * t;
    return t * (1.0f + t2 * (-0.166666667f + t2 * (0.00833333333f +
                                                   t2 * (-0.000198412698f + t2 * 2.75573192e-6f))));
}

// A triangle with the same phase as sineCycle: 0 at phase 0, 1 at 0.25, -1 at 0.75.
inline float triangleCycle(float phase) {
    float x = phase + 0.25f;
    x -= std::floor(x);
    return 1.0f - 4.0f * std::fabs(x - 0.5f);
}

}  // namespace noctiva::audio::fx
