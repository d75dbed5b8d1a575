#include <gtest/gtest.h>

#include <array>

#include "audio/effect.hpp"
#include "effect_signals.hpp"

namespace noctiva::audio::test {
namespace {

constexpr std::size_t kWindow = 256;

// With the flanger half wet and no feedback, y = (x + x delayed by d) / 2. The delay (in frames)
// is found in each window as the lag (past 0) where the output correlates best with the noise
// input.
std::vector<double> delayTrack(const Stereo& in, const Stereo& out, int ch) {
    const auto x = channel(in, ch);
    const auto y = channel(out, ch);
    const std::size_t minLag = 10, maxLag = 200;
    std::vector<double> delays;
    for (std::size_t start = maxLag + 1; start + kWindow <= x.size(); start += kWindow) {
        std::vector<double> c(maxLag + 2, 0.0);
        for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
            for (std::size_t n = start; n < start + kWindow; ++n) {
                c[lag] += y[n] * x[n - lag];
            }
        }
        std::size_t best = minLag;
        for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
            if (c[lag] > c[best]) {
                best = lag;
            }
        }
        // Parabolic interpolation between the neighbouring lags.
        const double a = c[best - 1], b = c[best], d = c[best + 1];
        const double curvature = a - 2 * b + d;
        delays.push_back(static_cast<double>(best) +
                         (curvature < 0 ? 0.5 * (a - d) / curvature : 0.0));
    }
    // A fast sweep smears the correlation peak, and a window now and then locks onto a chance
    // peak of the noise: a running median of five removes those single misses.
    std::vector<double> smoothed = delays;
    for (std::size_t i = 2; i + 2 < delays.size(); ++i) {
        std::array<double, 5> around = {delays[i - 2], delays[i - 1], delays[i], delays[i + 1],
                                        delays[i + 2]};
        std::nth_element(around.begin(), around.begin() + 2, around.end());
        smoothed[i] = around[2];
    }
    return smoothed;
}

// The first notch of y = (x + x delayed by d) / 2 sits at 1 / (2 d).
std::vector<double> notchTrack(const Stereo& in, const Stereo& out, int ch) {
    std::vector<double> notches;
    for (double d : delayTrack(in, out, ch)) {
        notches.push_back(kRate / (2.0 * d));
    }
    return notches;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// The strongest periodicity (Hz) of a sequence sampled once per window.
double dominantRate(std::vector<double> v) {
    double mean = 0;
    for (double x : v) {
        mean += x / static_cast<double>(v.size());
    }
    const double sampleRate = static_cast<double>(kRate) / kWindow;
    double bestHz = 0, bestPower = -1;
    for (double hz = 0.1; hz <= 12.0; hz += 0.005) {
        double c = 0, s = 0;
        for (std::size_t n = 0; n < v.size(); ++n) {
            const double w = 2 * std::numbers::pi * hz * static_cast<double>(n) / sampleRate;
            c += (v[n] - mean) * std::cos(w);
            s += (v[n] - mean) * std::sin(w);
        }
        if (c * c + s * s > bestPower) {
            bestPower = c * c + s * s;
            bestHz = hz;
        }
    }
    return bestHz;
}

struct SweepCase {
    float rate;
    std::int32_t waveform;
};

class FlangerSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(FlangerSweep, NotchMovesAtTheLfoRateOverTheSetRange) {
    const SweepCase c = GetParam();
    auto flanger = createEffect(EffectType::Flanger, kRate);
    // Delay from 1 ms to 1 + 100% of 2 ms = 3 ms: the notch sweeps 167..500 Hz.
    flanger->setParameters(FlangerRecord{50, 100, 0, c.rate, c.waveform, 1.0f, 2});
    const Stereo in = noise(4.0, 0.5);
    const Stereo out = rendered(*flanger, in);
    const auto notches = notchTrack(in, out, 0);
    EXPECT_NEAR(dominantRate(notches), c.rate, 0.03 * c.rate + 0.01);
    // The windows blur the sharp turns of a fast triangle a little.
    EXPECT_NEAR(percentile(notches, 0.01), 1000.0 / 6, 0.1 * 1000 / 6);
    EXPECT_NEAR(percentile(notches, 0.99), 500.0, 0.1 * 500);
}

INSTANTIATE_TEST_SUITE_P(Rates, FlangerSweep,
                         ::testing::Values(SweepCase{0.5f, 0}, SweepCase{1.0f, 1},
                                           SweepCase{3.0f, 0}, SweepCase{5.0f, 1}));

TEST(Flanger, ChannelPhaseSetsTheOffsetBetweenTheSweeps) {
    struct Case {
        std::int32_t phase;
        double low, high;  // expected correlation of the left and right delay sweeps
    };
    for (const Case c :
         {Case{2, 0.95, 1.0}, Case{0, -1.0, -0.95}, Case{4, -1.0, -0.95}, Case{3, -0.15, 0.15}}) {
        SCOPED_TRACE(c.phase);
        auto flanger = createEffect(EffectType::Flanger, kRate);
        flanger->setParameters(FlangerRecord{50, 100, 0, 2.0f, 1, 1.0f, c.phase});
        const Stereo in = noise(2.0, 0.5, 7);
        const Stereo out = rendered(*flanger, in);
        const auto l = delayTrack(in, out, 0);
        const auto r = delayTrack(in, out, 1);
        double ml = 0, mr = 0;
        for (std::size_t i = 0; i < l.size(); ++i) {
            ml += l[i] / static_cast<double>(l.size());
            mr += r[i] / static_cast<double>(r.size());
        }
        double lr = 0, ll = 0, rr = 0;
        for (std::size_t i = 0; i < l.size(); ++i) {
            lr += (l[i] - ml) * (r[i] - mr);
            ll += (l[i] - ml) * (l[i] - ml);
            rr += (r[i] - mr) * (r[i] - mr);
        }
        const double corr = lr / std::sqrt(ll * rr);
        EXPECT_GE(corr, c.low);
        EXPECT_LE(corr, c.high);
    }
}

}  // namespace
}  // namespace noctiva::audio::test
