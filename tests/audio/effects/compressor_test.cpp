#include <gtest/gtest.h>

#include "audio/effect.hpp"
#include "effect_signals.hpp"

namespace noctiva::audio::test {
namespace {

// Level of a steady tone as the compressor reads it: 0 dB for a sine peaking at full scale.
double toneLevelDb(const std::vector<double>& x, double hz) {
    return db(amplitudeAt(x, hz));
}

// Output level of a 1 kHz tone at `inputDb` once the compressor has settled.
double settledOutputDb(const CompressorRecord& record, double inputDb) {
    auto comp = createEffect(EffectType::Compressor, kRate);
    comp->setParameters(record);
    const Stereo out = rendered(*comp, sine(1000, 3.0, std::pow(10.0, inputDb / 20.0)));
    return toneLevelDb(channel(out, 0, 2 * kRate), 1000);
}

struct RatioCase {
    float threshold;
    float ratio;
    float attack;
    float release;
};

class CompressorRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(CompressorRatio, ReducesATone10DbOverTheThresholdByTheRatio) {
    const RatioCase c = GetParam();
    const CompressorRecord record{0.0f, c.attack, c.release, c.threshold, c.ratio, 4.0f};
    const double input = c.threshold + 10.0;
    const double expected = c.threshold + 10.0 / c.ratio;
    EXPECT_NEAR(settledOutputDb(record, input), expected, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, CompressorRatio,
                         ::testing::Values(RatioCase{-20, 2, 10, 200}, RatioCase{-20, 3, 10, 200},
                                           RatioCase{-30, 4, 10, 200}, RatioCase{-10, 10, 10, 200},
                                           RatioCase{-20, 100, 0.01f, 50},
                                           RatioCase{-40, 4, 500, 3000}));

TEST(Compressor, MakeUpGainAddsExactly) {
    for (float gain : {-12.0f, 0.0f, 6.0f, 20.0f}) {
        SCOPED_TRACE(gain);
        // A tone far below the threshold: no reduction at all, only the make-up gain.
        EXPECT_NEAR(settledOutputDb(CompressorRecord{gain, 10, 200, -20, 4, 4}, -50.0),
                    -50.0 + gain, 0.01);
        // Over the threshold the make-up adds to the compressed level.
        EXPECT_NEAR(settledOutputDb(CompressorRecord{gain, 10, 200, -20, 4, 4}, -10.0) -
                        settledOutputDb(CompressorRecord{0, 10, 200, -20, 4, 4}, -10.0),
                    gain, 0.01);
    }
}

TEST(Compressor, LooksAheadByThePredelay) {
    for (float predelayMs : {0.0f, 1.0f, 4.0f}) {
        auto comp = createEffect(EffectType::Compressor, kRate);
        comp->setParameters(CompressorRecord{0, 10, 200, 0, 4, predelayMs});
        Stereo s = silence(0.1);
        s[0] = s[1] = 0.01f;
        render(*comp, s);
        const auto expectedFrame = static_cast<std::size_t>(std::lround(predelayMs * kRate / 1000));
        EXPECT_FLOAT_EQ(s[2 * expectedFrame], 0.01f) << predelayMs;
        EXPECT_FLOAT_EQ(peak(s), 0.01f) << predelayMs;
    }
}

TEST(Compressor, ReleasesAfterALoudPassage) {
    auto comp = createEffect(EffectType::Compressor, kRate);
    comp->setParameters(CompressorRecord{0, 10, 200, -30, 10, 4});
    Stereo s = sine(1000, 1.0, 0.5);
    const Stereo quiet = sine(1000, 2.0, 0.01);
    s.insert(s.end(), quiet.begin(), quiet.end());
    render(*comp, s);
    // -40 dB is below the threshold: after a few release times the tone is back to unity gain.
    EXPECT_NEAR(toneLevelDb(channel(s, 0, 2 * kRate), 1000), db(0.01), 0.1);
}

}  // namespace
}  // namespace noctiva::audio::test
