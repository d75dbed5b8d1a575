/*
 * Feeds impulses and tones through the echo effect and checks where the repeats land and how loud
 * they are. The dry signal is scaled by one minus the mix, the first repeat by the mix, and each
 * later repeat by the feedback once more. The tests also cover swapped sides, full feedback, a
 * delay change during playback, and delays at different stream rates.
 */
#include <gtest/gtest.h>

#include "audio/effect.hpp"
#include "effect_signals.hpp"

namespace noctiva::audio::test {
namespace {

// Rounds milliseconds to frames at the test rate; for example, 333 ms at 48000 Hz is 15984 frames.
std::size_t msFrames(float ms) {
    return static_cast<std::size_t>(std::lround(ms * kRate / 1000.0));
}

// The frames of one channel that are not (nearly) silent.
std::vector<std::pair<std::size_t, float>> events(const Stereo& s, int ch) {
    std::vector<std::pair<std::size_t, float>> out;
    for (std::size_t n = 0; n < framesOf(s); ++n) {
        // Samples are interleaved left/right. Anything below 1e-6 counts as silence, so rounding
        // residue in the delay line is not counted as a repeat.
        if (std::fabs(s[2 * n + ch]) > 1e-6f) {
            out.emplace_back(n, s[2 * n + ch]);
        }
    }
    return out;
}

struct EchoCase {
    float mix;
    float feedback;
    float left;
    float right;
};

class EchoRepeats : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoRepeats, ArriveAtTheDelayWithTheLevelsOfMixAndFeedback) {
    const EchoCase c = GetParam();
    auto echo = createEffect(EffectType::Echo, kRate);
    echo->setParameters(EchoRecord{c.mix, c.feedback, c.left, c.right, 0});
    // Three times the longer delay plus 0.1 s is enough time for the third repeat on either side
    // to appear.
    Stereo s = silence(3 * std::max(c.left, c.right) / 1000.0 + 0.1);
    s[0] = s[1] = 1.0f;
    render(*echo, s);
    // Mix and feedback are percentages.
    const float m = c.mix / 100, f = c.feedback / 100;
    const float delays[2] = {c.left, c.right};
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        const std::size_t d = msFrames(delays[ch]);
        auto e = events(s, ch);
        // Only the dry impulse and the first three repeats are predicted, so anything later is
        // dropped.
        std::erase_if(e, [d](const auto& p) { return p.first > 3 * d; });
        // For EchoCase{40, 50, ...} the expected levels are 0.6 at frame 0, then 0.4, 0.2 and 0.1
        // at d, 2d and 3d.
        std::vector<std::pair<std::size_t, float>> expected = {{0, 1 - m}, {d, m}};
        if (f > 0) {
            expected.push_back({2 * d, m * f});
            expected.push_back({3 * d, m * f * f});
        }
        // A level of zero is not heard; for example, mix 100 removes the dry impulse at frame 0.
        std::erase_if(expected, [](const auto& p) { return p.second < 1e-6f; });
        ASSERT_EQ(e.size(), expected.size());
        for (std::size_t i = 0; i < e.size(); ++i) {
            EXPECT_EQ(e[i].first, expected[i].first);
            EXPECT_NEAR(e[i].second, expected[i].second, 1e-6);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, EchoRepeats,
                         ::testing::Values(EchoCase{50, 0, 333, 333}, EchoCase{40, 50, 333, 100},
                                           EchoCase{100, 30, 1, 2000}, EchoCase{25, 75, 1234, 17}));

TEST(Echo, SwappedDelaysAlternateTheSides) {
    auto echo = createEffect(EffectType::Echo, kRate);
    // With the last field set to -1, the left-only impulse behaves as follows: it repeats on the
    // left after the left delay, then on the right after a further right delay, then on the left
    // again. Each crossing is scaled by the 50% feedback (1, 0.5, 0.25).
    echo->setParameters(EchoRecord{100, 50, 100, 300, -1});
    Stereo s = silence(1.0);
    s[0] = 1.0f;  // left only
    render(*echo, s);
    const std::size_t l = msFrames(100), r = msFrames(300);
    const auto left = events(s, 0);
    const auto right = events(s, 1);
    ASSERT_GE(left.size(), 2u);
    ASSERT_GE(right.size(), 1u);
    EXPECT_EQ(left[0].first, l);
    EXPECT_NEAR(left[0].second, 1.0f, 1e-6);
    EXPECT_EQ(right[0].first, l + r);
    EXPECT_NEAR(right[0].second, 0.5f, 1e-6);
    EXPECT_EQ(left[1].first, 2 * l + r);
    EXPECT_NEAR(left[1].second, 0.25f, 1e-6);
}

TEST(Echo, FullFeedbackStaysBounded) {
    auto echo = createEffect(EffectType::Echo, kRate);
    // With a 1 ms delay and a 1 kHz tone, each repeat lands exactly one period later.
    echo->setParameters(EchoRecord{100, 100, 1, 1, 0});
    // A loud tone whose period divides the 1 ms delay: every repeat adds in phase.
    const Stereo out = rendered(*echo, sine(1000, 20.0, 1.0));
    EXPECT_TRUE(allFinite(out));
    // Twenty seconds of in-phase build-up must still stay finite and within 2.0.
    EXPECT_LE(peak(out), 2.0f);
}

TEST(Echo, ChangingTheDelayWhilePlayingCrossFades) {
    auto echo = createEffect(EffectType::Echo, kRate);
    echo->setParameters(EchoRecord{100, 0, 10, 10, 0});
    Stereo s = sine(200, 1.0, 0.5);
    render(*echo, s);
    Stereo t = sine(200, 0.2, 0.5);
    // A 2.5 ms change is half the 5 ms period of the 200 Hz tone.
    echo->setParameters(EchoRecord{100, 0, 12.5, 12.5, 0});
    render(*echo, t);
    // The wet output is the tone delayed; at the switch it must not jump. A step of the delay by
    // half a period would jump by the full 1.0 peak-to-peak; the cross-fade keeps every step
    // close to the tone's own largest step.
    const double maxToneStep = 0.5 * 2 * std::numbers::pi * 200 / kRate;
    // The step across the block boundary compares t's first left sample with s's last left sample.
    float worst = std::fabs(t[0] - s[s.size() - 2]);
    for (std::size_t n = 1; n < framesOf(t); ++n) {
        worst = std::max(worst, std::fabs(t[2 * n] - t[2 * n - 2]));
    }
    // The 1.5 factor allows a little slope added by the cross-fade.
    EXPECT_LT(worst, 1.5 * maxToneStep);
}

}  // namespace
}  // namespace noctiva::audio::test

namespace noctiva::audio::test {
namespace {

TEST(Echo, DelayFollowsTheStreamRate) {
    for (int rate : {22050, 48000, 96000}) {
        SCOPED_TRACE(rate);
        auto echo = createEffect(EffectType::Echo, rate);
        echo->setParameters(EchoRecord{50, 0, 333, 1000, 0});
        // The rate is passed explicitly, so the delay in frames must scale with it. For example,
        // 1000 ms is exactly `rate` frames.
        Stereo s = silence(1.1, rate);
        s[0] = s[1] = 1.0f;
        render(*echo, s);
        const auto left = static_cast<std::size_t>(std::lround(333.0 * rate / 1000));
        const auto right = static_cast<std::size_t>(rate);
        EXPECT_FLOAT_EQ(s[2 * left], 0.5f);
        EXPECT_FLOAT_EQ(s[2 * right + 1], 0.5f);
        // Frames 1 up to the first left repeat must be silent.
        EXPECT_FLOAT_EQ(peak(Stereo(s.begin() + 2, s.begin() + 2 * left)), 0.0f);
    }
}

}  // namespace
}  // namespace noctiva::audio::test
