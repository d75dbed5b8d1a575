/*
 * Tests the parametric band effect by measuring gains on steady tones and the residual left after
 * a chain of bands. A band's gain is the ratio of wet to dry amplitude at the tone's frequency,
 * taken over the second half of a two-second render. The transparency tests pass one buffer
 * through ten separate band effects in turn and compare the result with the input. One of them
 * first plays the bands at +6 dB and flattens them mid-stream.
 */
#include <gtest/gtest.h>

#include <array>

#include "audio/effect.hpp"
#include "effect_signals.hpp"

namespace noctiva::audio::test {
namespace {

// Gain in dB that one band gives a steady tone (measured after the filter has settled).
double bandGainDb(const ParamEqRecord& band, double toneHz) {
    auto eq = createEffect(EffectType::ParamEq, kRate);
    eq->setParameters(band);
    const Stereo dry = sine(toneHz, 2.0, 0.25);
    const Stereo wet = rendered(*eq, dry);
    const std::size_t from = kRate;  // the second half, long after any transient
    // Dividing by the dry amplitude cancels the 0.25 level; a ratio of about 3.16 reads as 10 dB.
    return db(amplitudeAt(channel(wet, 0, from), toneHz) /
              amplitudeAt(channel(dry, 0, from), toneHz));
}

struct BandCase {
    float center;
    float gain;
    // For the 1000 Hz centre, 1000 / 8 = 125 and 1000 × 8 = 8000.
    double farTone;  // three octaves away
};

class ParamEqBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(ParamEqBand, GivesItsGainAtTheCentreAndLittleThreeOctavesAway) {
    const BandCase c = GetParam();
    const ParamEqRecord band{c.center, 24.0f, c.gain};
    EXPECT_NEAR(bandGainDb(band, c.center), c.gain, 0.5);
    EXPECT_NEAR(bandGainDb(band, c.farTone), 0.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Bands, ParamEqBand,
                         ::testing::Values(BandCase{1000, 10, 125}, BandCase{1000, 10, 8000},
                                           BandCase{1000, -10, 8000}, BandCase{80, 10, 640},
                                           BandCase{310, -10, 2480}, BandCase{1000, 15, 125},
                                           BandCase{12000, 10, 1500}));

constexpr std::array<float, 10> kCentres = {80,   170,  310,   600,   1000,
                                            3000, 6000, 12000, 13000, 14700};

std::vector<std::unique_ptr<Effect>> tenBands(float gain) {
    std::vector<std::unique_ptr<Effect>> bands;
    for (float centre : kCentres) {
        bands.push_back(createEffect(EffectType::ParamEq, kRate));
        bands.back()->setParameters(ParamEqRecord{centre, 24.0f, gain});
    }
    return bands;
}

// Left-channel residual from frame `from` on, relative to the dry level: −90 dB means the
// difference is under about 3e-5 of the input's RMS.
double nullDb(const Stereo& dry, const Stereo& wet, std::size_t from) {
    Stereo diff(dry.size() - from * 2);
    for (std::size_t i = 0; i < diff.size(); ++i) {
        diff[i] = wet[from * 2 + i] - dry[from * 2 + i];
    }
    return db(rms(channel(diff, 0)) / rms(channel(dry, 0, from)));
}

TEST(ParamEq, TenFlatBandsAreTransparent) {
    auto bands = tenBands(0.0f);
    const Stereo dry = noise(1.0, 0.5);
    Stereo wet = dry;
    for (auto& band : bands) {
        render(*band, wet);
    }
    EXPECT_LT(nullDb(dry, wet, 0), -90.0);
}

TEST(ParamEq, BandsReturnedToFlatWhilePlayingBecomeTransparentAgain) {
    auto bands = tenBands(6.0f);
    Stereo warmUp = noise(0.5, 0.5, 2);
    for (auto& band : bands) {
        render(*band, warmUp);
        // Both centre and gain change here, to 1000 and 0, while the filter still holds the noise
        // just played.
        band->setParameters(ParamEqRecord{1000.0f, 24.0f, 0.0f});
    }
    // Give the gain its glide and the filters' memory time to die away.
    Stereo settle = noise(0.5, 0.5, 3);
    for (auto& band : bands) {
        render(*band, settle);
    }
    const Stereo dry = noise(1.0, 0.5, 4);
    Stereo wet = dry;
    for (auto& band : bands) {
        render(*band, wet);
    }
    EXPECT_LT(nullDb(dry, wet, 0), -90.0);
}

}  // namespace
}  // namespace noctiva::audio::test
