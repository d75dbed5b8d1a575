#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define NOCTIVA_FX_HAVE_MXCSR 1
#endif

namespace noctiva::audio::fx {

// Clamps a parameter into [lo, hi]; a value that is not a number (a corrupt record) takes
// `fallback` instead, so no NaN or infinity ever reaches a filter.
inline float clampParam(float value, float lo, float hi, float fallback) {
    if (!std::isfinite(value)) {
        return fallback;
    }
    return std::clamp(value, lo, hi);
}

inline float dbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

// Makes the processor flush denormal numbers to zero while it lives. Decaying feedback paths
// (reverb tails, echo repeats, filter states) otherwise pass through the denormal range, where
// every operation costs a hundred times more.
class DenormalGuard {
  public:
#ifdef NOCTIVA_FX_HAVE_MXCSR
    DenormalGuard() : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
    }
    ~DenormalGuard() {
        _mm_setcsr(saved_);
    }

  private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved_;
#else
    DenormalGuard() = default;
#endif
  public:
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;
};

// Zeroes a state variable that has decayed below audibility, for processors without flush to
// zero and so that silence really becomes exact zeros.
inline float flushTiny(float v) {
    return std::fabs(v) < 1e-20f ? 0.0f : v;
}

}  // namespace noctiva::audio::fx
