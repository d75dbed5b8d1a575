#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "audio/effect.hpp"
#include "effect_signals.hpp"

namespace noctiva::audio::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Records at the ends of every range the controls allow, and some no control can produce
// (corrupt profile bytes): each must give a finite, bounded output.
std::vector<EffectRecord> extremeRecords() {
    std::vector<EffectRecord> out;
    for (float center : {80.0f, 16000.0f})
        for (float width : {1.0f, 36.0f})
            for (float gain : {-15.0f, 15.0f})
                out.push_back(ParamEqRecord{center, width, gain});
    for (float attack : {0.01f, 500.0f})
        for (float release : {50.0f, 3000.0f})
            for (float threshold : {-60.0f, 0.0f})
                for (float ratio : {1.0f, 100.0f})
                    for (float predelay : {0.0f, 4.0f})
                        out.push_back(
                            CompressorRecord{-60.0f, attack, release, threshold, ratio, predelay});
    for (float gain : {-96.0f, 0.0f})
        for (float mix : {-96.0f, 0.0f})
            for (float time : {0.001f, 3000.0f})
                for (float ratio : {0.001f, 0.999f})
                    out.push_back(ReverbRecord{gain, mix, time, ratio});
    for (float wet : {0.0f, 100.0f})
        for (float depth : {0.0f, 100.0f})
            for (float feedback : {-99.0f, 99.0f})
                for (float rate : {0.0f, 10.0f})
                    for (std::int32_t waveform : {0, 1})
                        for (float delay : {0.0f, 4.0f})
                            for (std::int32_t phase : {0, 4})
                                out.push_back(FlangerRecord{wet, depth, feedback, rate, waveform,
                                                            delay, phase});
    for (float wet : {0.0f, 100.0f})
        for (float feedback : {0.0f, 100.0f})
            for (float left : {1.0f, 2000.0f})
                for (float right : {1.0f, 2000.0f})
                    for (std::int32_t swap : {0, -1})
                        out.push_back(EchoRecord{wet, feedback, left, right, swap});
    for (std::uint32_t rate : {1u, 1000u})
        for (std::uint32_t shape : {0u, 1u})
            out.push_back(GargleRecord{rate, shape});
    // Values outside every range, and bytes that are not numbers at all.
    out.push_back(ParamEqRecord{kNaN, kInf, -kInf});
    out.push_back(ParamEqRecord{1e9f, -5.0f, 1e9f});
    out.push_back(CompressorRecord{kInf, kNaN, -1.0f, 1e6f, 0.0f, 1e9f});
    out.push_back(ReverbRecord{kNaN, 1e9f, -kInf, 5.0f});
    out.push_back(ReverbRecord{0.0f, 0.0f, 0.0f, 0.0f});
    out.push_back(FlangerRecord{kNaN, 1e9f, -1e9f, kInf, 7, -3.0f, -12});
    out.push_back(EchoRecord{-5.0f, 1e9f, kNaN, 0.0f, 12345});
    out.push_back(GargleRecord{0u, 9u});
    out.push_back(GargleRecord{4000000000u, 1u});
    return out;
}

TEST(EffectStability, EveryExtremeSettingGivesFiniteBoundedOutput) {
    const Stereo loud = noise(2.0, 1.0, 11);
    for (const EffectRecord& record : extremeRecords()) {
        SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(typeOf(record))
                                          << " record #" << &record - extremeRecords().data());
        auto effect = createEffect(typeOf(record), kRate);
        effect->setParameters(record);
        Stereo s = loud;
        const Stereo tail = silence(1.0);
        s.insert(s.end(), tail.begin(), tail.end());
        render(*effect, s, 256);
        ASSERT_TRUE(allFinite(s));
        // Loud white noise through the highest resonance any control allows (a 99% feedback
        // comb, +15 dB of boost) stays far below this; a runaway loop passes it within seconds.
        EXPECT_LT(peak(s), 200.0f);
    }
}

TEST(EffectStability, NonFiniteInputDoesNotStickInTheEffect) {
    for (EffectType type : {EffectType::ParamEq, EffectType::Compressor, EffectType::Reverb,
                            EffectType::Flanger, EffectType::Echo, EffectType::Gargle}) {
        SCOPED_TRACE(static_cast<int>(type));
        auto effect = createEffect(type, kRate);
        if (type == EffectType::ParamEq) {
            effect->setParameters(ParamEqRecord{1000, 12, 6});
        }
        Stereo bad = sine(440, 0.1, 0.5);
        bad[100] = kNaN;
        bad[301] = kInf;
        render(*effect, bad);
        // Past the longest delay any default holds (the echo's 500 ms), only finite samples.
        Stereo after = sine(440, 2.0, 0.5);
        render(*effect, after);
        EXPECT_TRUE(allFinite(Stereo(after.begin() + kRate * 2, after.end())));
    }
}

TEST(EffectStability, TailsDecayToExactSilence) {
    // Decaying feedback must end in true zeros, not linger in the denormal range where each
    // operation costs many times more.
    for (const EffectRecord& record : {EffectRecord{ParamEqRecord{100, 36, 15}},
                                       EffectRecord{CompressorRecord{0, 10, 200, -20, 4, 4}},
                                       EffectRecord{ReverbRecord{0, 0, 500, 0.5f}},
                                       EffectRecord{FlangerRecord{50, 100, 90, 1, 1, 2, 3}},
                                       EffectRecord{EchoRecord{50, 20, 100, 150, -1}}}) {
        SCOPED_TRACE(static_cast<int>(typeOf(record)));
        auto effect = createEffect(typeOf(record), kRate);
        effect->setParameters(record);
        Stereo s = noise(0.5, 1.0, 5);
        const Stereo tail = silence(8.0);
        s.insert(s.end(), tail.begin(), tail.end());
        render(*effect, s);
        const Stereo last(s.end() - kRate * 2, s.end());
        EXPECT_EQ(peak(last), 0.0f);
    }
}

struct ChangeCase {
    const char* what;
    EffectRecord from;
    EffectRecord to;
};

// Largest step between neighbouring samples of the left channel in frames [from, to).
float largestStep(const Stereo& s, std::size_t from, std::size_t to) {
    float worst = 0;
    for (std::size_t n = std::max<std::size_t>(from, 1); n < to; ++n) {
        worst = std::max(worst, std::fabs(s[2 * n] - s[2 * n - 2]));
    }
    return worst;
}

class ParameterChange : public ::testing::TestWithParam<ChangeCase> {};

// A click is a step in the output far larger than the signal makes on its own. The change lands
// in the middle of a steady tone; the largest sample-to-sample step while the effect moves to
// its new setting must stay within what the tone makes with either setting.
TEST_P(ParameterChange, WhilePlayingDoesNotClick) {
    const ChangeCase& c = GetParam();
    auto effect = createEffect(typeOf(c.from), kRate);
    effect->setParameters(c.from);
    Stereo before = sine(220, 1.0, 0.25);
    render(*effect, before);
    Stereo change = sine(220, 1.5, 0.25);
    // Continue the tone's phase exactly.
    const Stereo whole = sine(220, 2.5, 0.25);
    std::copy(whole.begin() + static_cast<long>(before.size()), whole.end(), change.begin());
    const std::size_t at = 300;  // inside a device block
    effect->process(change.data(), at);
    effect->setParameters(c.to);
    effect->process(change.data() + 2 * at, framesOf(change) - at);

    const float steadyBefore = largestStep(before, framesOf(before) / 2, framesOf(before));
    const float steadyAfter = largestStep(change, framesOf(change) - kRate / 2, framesOf(change));
    const float during = largestStep(change, 0, kRate / 5);
    const float jumpIn = std::fabs(change[0] - before[before.size() - 2]);
    EXPECT_LE(std::max(during, jumpIn), 1.2f * std::max(steadyBefore, steadyAfter) + 1e-3f)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    AllEffects, ParameterChange,
    ::testing::Values(
        ChangeCase{"eq gain", ParamEqRecord{220, 12, -15}, ParamEqRecord{220, 12, 15}},
        ChangeCase{"eq centre", ParamEqRecord{80, 12, 15}, ParamEqRecord{150, 12, 15}},
        ChangeCase{"eq width", ParamEqRecord{300, 1, -15}, ParamEqRecord{300, 36, -15}},
        ChangeCase{"compressor threshold", CompressorRecord{0, 0.01f, 50, -60, 100, 0},
                   CompressorRecord{0, 0.01f, 50, 0, 100, 0}},
        ChangeCase{"compressor make-up", CompressorRecord{-20, 10, 200, 0, 4, 4},
                   CompressorRecord{10, 10, 200, 0, 4, 4}},
        ChangeCase{"compressor look-ahead", CompressorRecord{0, 10, 200, 0, 4, 0},
                   CompressorRecord{0, 10, 200, 0, 4, 4}},
        ChangeCase{"reverb mix", ReverbRecord{0, -96, 1000, 0.5f}, ReverbRecord{0, 0, 1000, 0.5f}},
        ChangeCase{"reverb time", ReverbRecord{0, 0, 3000, 0.999f},
                   ReverbRecord{0, 0, 0.001f, 0.001f}},
        ChangeCase{"flanger mix", FlangerRecord{0, 100, 0, 1, 1, 4, 2},
                   FlangerRecord{100, 100, 0, 1, 1, 4, 2}},
        ChangeCase{"flanger delay", FlangerRecord{50, 0, 50, 0, 0, 0, 2},
                   FlangerRecord{50, 100, 50, 0, 0, 4, 2}},
        ChangeCase{"flanger waveform and phase", FlangerRecord{50, 100, -50, 2, 0, 2, 0},
                   FlangerRecord{50, 100, -50, 2, 1, 2, 3}},
        ChangeCase{"echo delay", EchoRecord{100, 50, 10, 10, 0}, EchoRecord{100, 50, 1500, 7, 0}},
        ChangeCase{"echo mix", EchoRecord{0, 50, 333, 333, 0}, EchoRecord{100, 50, 333, 333, 0}},
        ChangeCase{"echo swap", EchoRecord{100, 90, 100, 250, 0},
                   EchoRecord{100, 90, 100, 250, -1}},
        ChangeCase{"gargle shape", GargleRecord{5, 0}, GargleRecord{5, 1}},
        ChangeCase{"gargle rate", GargleRecord{1, 0}, GargleRecord{900, 0}}));

}  // namespace
}  // namespace noctiva::audio::test

namespace noctiva::audio::test {
namespace {

TEST(EffectReset, ForgetsWhatWasPlayedBefore) {
    // After a seek the old tail must not sound over the new position.
    for (const EffectRecord& record : {EffectRecord{ReverbRecord{0, 0, 3000, 0.5f}},
                                       EffectRecord{EchoRecord{50, 90, 200, 300, 0}},
                                       EffectRecord{FlangerRecord{50, 100, 99, 1, 1, 4, 2}},
                                       EffectRecord{CompressorRecord{0, 10, 3000, -40, 10, 4}}}) {
        SCOPED_TRACE(static_cast<int>(typeOf(record)));
        auto effect = createEffect(typeOf(record), kRate);
        effect->setParameters(record);
        Stereo loud = noise(1.0, 1.0, 9);
        render(*effect, loud);
        effect->reset();
        Stereo after = silence(0.5);
        render(*effect, after);
        EXPECT_EQ(peak(after), 0.0f);
        // The compressor's gain is back at rest too: a quiet tone passes at its own level.
        Stereo quiet = sine(1000, 0.2, 0.001);
        const Stereo out = rendered(*effect, quiet);
        if (typeOf(record) == EffectType::Compressor) {
            EXPECT_NEAR(db(amplitudeAt(channel(out, 0, kRate / 10), 1000) / 0.001), 0.0, 0.05);
        }
    }
}

}  // namespace
}  // namespace noctiva::audio::test
