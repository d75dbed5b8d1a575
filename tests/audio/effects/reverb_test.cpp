#include <gtest/gtest.h>

#include "audio/effect.hpp"
#include "effect_signals.hpp"

namespace noctiva::audio::test {
namespace {

// The reverb's impulse response (left and right), without the dry impulse at frame 0.
std::pair<std::vector<double>, std::vector<double>> impulseResponse(const ReverbRecord& record,
                                                                    double seconds) {
    auto reverb = createEffect(EffectType::Reverb, kRate);
    reverb->setParameters(record);
    Stereo s = silence(seconds);
    s[0] = s[1] = 1.0f;
    render(*reverb, s);
    s[0] = s[1] = 0.0f;
    return {channel(s, 0), channel(s, 1)};
}

// Decay time in seconds from the energy decay curve (backward integration) of the IR filtered
// to one octave around `hz`: the slope between -5 and -25 dB extrapolated to 60 dB.
double rt60(const std::vector<double>& left, const std::vector<double>& right, double hz,
            double q = 1.41) {
    const auto l = bandPass(left, hz, q);
    const auto r = bandPass(right, hz, q);
    std::vector<double> edc(l.size());
    double sum = 0;
    for (std::size_t n = l.size(); n-- > 0;) {
        sum += l[n] * l[n] + r[n] * r[n];
        edc[n] = sum;
    }
    // Least-squares line through the EDC in dB, over the -5..-25 dB part.
    double sx = 0, sy = 0, sxx = 0, sxy = 0, count = 0;
    for (std::size_t n = 0; n < edc.size(); ++n) {
        const double level = 10 * std::log10(edc[n] / edc[0] + 1e-300);
        if (level <= -5 && level >= -25) {
            const double t = static_cast<double>(n) / kRate;
            sx += t;
            sy += level;
            sxx += t * t;
            sxy += t * level;
            ++count;
        }
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);  // dB per second
    return -60.0 / slope;
}

TEST(Reverb, DecaysIn_fReverbTime) {
    for (float ms : {300.0f, 1000.0f, 2000.0f, 3000.0f}) {
        SCOPED_TRACE(ms);
        const auto [l, r] = impulseResponse(ReverbRecord{0, 0, ms, 0.5f}, 2.0 * ms / 1000 + 0.2);
        EXPECT_NEAR(rt60(l, r, 1000), ms / 1000, 0.2 * ms / 1000);
        EXPECT_NEAR(rt60(l, r, 250), ms / 1000, 0.2 * ms / 1000);
    }
}

TEST(Reverb, HighFrequenciesDecayByTheRatio) {
    for (float ratio : {0.25f, 0.5f, 0.8f}) {
        SCOPED_TRACE(ratio);
        const auto [l, r] = impulseResponse(ReverbRecord{0, 0, 2000, ratio}, 4.2);
        // A narrow band at the top: the decay there is set by the ratio.
        const double measured = rt60(l, r, 16000, 6) / rt60(l, r, 1000);
        EXPECT_NEAR(measured, ratio, 0.2 * ratio);
    }
}

TEST(Reverb, LeftAndRightTailsAreDecorrelated) {
    const auto [l, r] = impulseResponse(ReverbRecord{0, 0, 1500, 0.5f}, 1.0);
    double lr = 0, ll = 0, rr = 0;
    for (std::size_t n = 0; n < l.size(); ++n) {
        lr += l[n] * r[n];
        ll += l[n] * l[n];
        rr += r[n] * r[n];
    }
    EXPECT_GT(ll, 0.0);
    EXPECT_LT(std::fabs(lr / std::sqrt(ll * rr)), 0.2);
}

TEST(Reverb, GainsSetTheLevelOfTheTailOnly) {
    const auto [l0, r0] = impulseResponse(ReverbRecord{0, 0, 1000, 0.5f}, 1.0);
    const auto [l1, r1] = impulseResponse(ReverbRecord{-6, -14, 1000, 0.5f}, 1.0);
    EXPECT_NEAR(db(rms(l1) / rms(l0)), -20.0, 0.1);
    // The dry signal passes unchanged whatever the gains.
    auto reverb = createEffect(EffectType::Reverb, kRate);
    reverb->setParameters(ReverbRecord{-96, -96, 1000, 0.5f});
    const Stereo dry = sine(440, 0.5, 0.5);
    const Stereo wet = rendered(*reverb, dry);
    EXPECT_NEAR(db(amplitudeAt(channel(wet, 0), 440) / 0.5), 0.0, 0.01);
}

}  // namespace
}  // namespace noctiva::audio::test
