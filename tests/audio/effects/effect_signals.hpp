#pragma once

// Signals and measurements for the effect tests: generated stereo buffers, rendering through an
// effect in device-sized blocks, levels and single-frequency amplitudes.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

#include "audio/effect.hpp"

namespace noctiva::audio::test {

inline constexpr int kRate = 44100;

// Interleaved stereo frames.
using Stereo = std::vector<float>;

inline std::size_t framesOf(const Stereo& s) {
    return s.size() / 2;
}

inline Stereo sine(double hz, double seconds, double amplitude, int rate = kRate) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    Stereo s(frames * 2);
    for (std::size_t n = 0; n < frames; ++n) {
        const auto v =
            static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * n / rate));
        s[2 * n] = v;
        s[2 * n + 1] = v;
    }
    return s;
}

// Independent white noise in each channel, uniform in [-amplitude, amplitude].
inline Stereo noise(double seconds, double amplitude, unsigned seed = 1, int rate = kRate) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(static_cast<float>(-amplitude),
                                               static_cast<float>(amplitude));
    Stereo s(static_cast<std::size_t>(seconds * rate) * 2);
    for (float& v : s) {
        v = dist(gen);
    }
    return s;
}

inline Stereo silence(double seconds, int rate = kRate) {
    return Stereo(static_cast<std::size_t>(seconds * rate) * 2, 0.0f);
}

// Runs the buffer through the effect in blocks of `block` frames, as a device callback would.
inline void render(Effect& effect, Stereo& s, std::size_t block = 441) {
    for (std::size_t at = 0; at < framesOf(s); at += block) {
        effect.process(s.data() + at * 2, std::min(block, framesOf(s) - at));
    }
}

inline Stereo rendered(Effect& effect, Stereo s, std::size_t block = 441) {
    render(effect, s, block);
    return s;
}

// One channel (0 left, 1 right) of frames [from, to).
inline std::vector<double> channel(const Stereo& s, int ch, std::size_t from = 0,
                                   std::size_t to = static_cast<std::size_t>(-1)) {
    to = std::min(to, framesOf(s));
    std::vector<double> out;
    for (std::size_t n = from; n < to; ++n) {
        out.push_back(s[2 * n + ch]);
    }
    return out;
}

inline double rms(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x) {
        sum += v * v;
    }
    return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

inline double db(double ratio) {
    return 20.0 * std::log10(std::max(ratio, 1e-30));
}

// Amplitude of the `hz` component of x (a least-squares fit of a sine and a cosine), which
// ignores the other frequencies present.
inline double amplitudeAt(const std::vector<double>& x, double hz, int rate = kRate) {
    double c = 0, s = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double w = 2 * std::numbers::pi * hz * static_cast<double>(n) / rate;
        c += x[n] * std::cos(w);
        s += x[n] * std::sin(w);
    }
    return 2.0 * std::hypot(c, s) / static_cast<double>(x.size());
}

inline bool allFinite(const Stereo& s) {
    return std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); });
}

inline float peak(const Stereo& s, std::size_t from = 0) {
    float p = 0;
    for (std::size_t i = from * 2; i < s.size(); ++i) {
        p = std::max(p, std::fabs(s[i]));
    }
    return p;
}

// A band-pass filter (second order, constant peak gain) for measuring one region of a signal.
inline std::vector<double> bandPass(const std::vector<double>& x, double hz, double q,
                                    int rate = kRate) {
    const double w0 = 2 * std::numbers::pi * hz / rate;
    const double alpha = std::sin(w0) / (2 * q);
    const double a0 = 1 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2 * std::cos(w0) / a0, a2 = (1 - alpha) / a0;
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        y[n] = b0 * x[n] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = y[n];
    }
    return y;
}

}  // namespace noctiva::audio::test
