/*
 * Feeds the gargle effect a constant 1.0, so its output is the modulating wave itself. The rate
 * test times upward crossings of one half to a fraction of a frame, divides the intervals by their
 * span, and checks that the wave reaches 0 and 1 with both channels alike. The square test counts
 * frames sitting exactly at 1.0 or 0.0.
 */
#include <gtest/gtest.h>

#include "audio/effect.hpp"
#include "effect_signals.hpp"

namespace noctiva::audio::test {
namespace {

struct GargleCase {
    std::uint32_t rate;
    std::uint32_t shape;
};

class GargleRate : public ::testing::TestWithParam<GargleCase> {};

TEST_P(GargleRate, ModulatesAtTheSetRateBetweenSilenceAndFullLevel) {
    const GargleCase c = GetParam();
    auto gargle = createEffect(EffectType::Gargle, kRate);
    gargle->setParameters(GargleRecord{c.rate, c.shape});
    // A constant input: the output is the modulating wave itself.
    Stereo s(static_cast<std::size_t>(2.5 * kRate) * 2, 1.0f);
    render(*gargle, s);
    const auto wave = channel(s, 0);
    std::vector<double> crossings;  // times of upward crossings of 1/2
    for (std::size_t n = 1; n < wave.size(); ++n) {
        if (wave[n - 1] < 0.5 && wave[n] >= 0.5) {
            // Linear interpolation between the two frames: 0.4 then 0.6 gives frac 0.5, so the
            // crossing is placed half a frame after n − 1.
            const double frac = (0.5 - wave[n - 1]) / (wave[n] - wave[n - 1]);
            crossings.push_back((static_cast<double>(n) - 1 + frac) / kRate);
        }
    }
    ASSERT_GE(crossings.size(), 2u);
    // For 20 Hz, about 50 crossings 0.05 s apart give 49 intervals over 2.45 s, which is 20 per
    // second.
    const double measured =
        static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
    EXPECT_NEAR(measured, c.rate, 0.001 * c.rate);
    EXPECT_NEAR(*std::min_element(wave.begin(), wave.end()), 0.0, 0.01);
    EXPECT_NEAR(*std::max_element(wave.begin(), wave.end()), 1.0, 0.01);
    // Left and right move together.
    EXPECT_EQ(channel(s, 1), wave);
}

INSTANTIATE_TEST_SUITE_P(Rates, GargleRate,
                         ::testing::Values(GargleCase{1, 0}, GargleCase{20, 0}, GargleCase{20, 1},
                                           GargleCase{333, 1}, GargleCase{1000, 0},
                                           GargleCase{1000, 1}));

TEST(Gargle, SquareHoldsEachLevelForHalfThePeriod) {
    auto gargle = createEffect(EffectType::Gargle, kRate);
    gargle->setParameters(GargleRecord{10, 1});
    Stereo s(static_cast<std::size_t>(kRate) * 2, 1.0f);
    render(*gargle, s);
    std::size_t high = 0, low = 0;
    for (std::size_t n = 0; n < framesOf(s); ++n) {
        // Exact equality: frames on a rising or falling edge count in neither total.
        high += s[2 * n] == 1.0f;
        low += s[2 * n] == 0.0f;
    }
    // Each half period minus its short edge: about 49% of the time fully on, 49% fully off.
    EXPECT_NEAR(static_cast<double>(high) / framesOf(s), 0.49, 0.01);
    EXPECT_NEAR(static_cast<double>(low) / framesOf(s), 0.49, 0.01);
}

}  // namespace
}  // namespace noctiva::audio::test
