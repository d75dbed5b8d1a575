// A jingle fired over the air is mixed on top of it: rendered offline, each tone is measured on
// its own frequency, so the music's level can be seen unchanged under the jingle.
#include <cmath>
#include <numbers>

#include "playout_fixture.hpp"

namespace noctiva::automation {
namespace {

using test::PlayoutFixture;

constexpr double kMusicHz = 440.0;
constexpr double kJingleHz = 1000.0;
constexpr double kMusicLevel = 0.3;
constexpr double kJingleLevel = 0.2;
// 200 ms: a whole number of periods of both tones, so each is measured without leakage.
constexpr double kWindowMs = 200.0;

class JingleMix : public PlayoutFixture {
  protected:
    std::string Tone(const std::string& name, double hz, double seconds, double level) {
        noctiva::test::ToneSpec tone;
        tone.frequency = hz;
        tone.seconds = seconds;
        tone.amplitude = level;
        return noctiva::test::makeTone(dir_.file(name), tone);
    }

    // The amplitude of the `hz` component of the left channel over kWindowMs from `fromMs`
    // (Goertzel).
    double Amplitude(double fromMs, double hz) const {
        const auto first = static_cast<std::size_t>(fromMs * kRate / 1000.0);
        const auto n = static_cast<std::size_t>(kWindowMs * kRate / 1000.0);
        EXPECT_LE(first + n, out_.size() / 2) << "window past the rendered output";
        const double coeff = 2.0 * std::cos(2.0 * std::numbers::pi * hz / kRate);
        double s1 = 0;
        double s2 = 0;
        for (std::size_t i = first; i < first + n && i < out_.size() / 2; ++i) {
            const double s = out_[2 * i] + coeff * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(n);
    }
};

TEST_F(JingleMix, JingleSoundsOnTopAndTheMusicKeepsItsLevel) {
    Add(Tone("music.wav", kMusicHz, 4.0, kMusicLevel));
    playout_->JingleSlots[1] = Tone("jingle.wav", kJingleHz, 0.6, kJingleLevel);
    lists_.master().setHighlighted(0);
    Run(100);
    playout_->aPlay();
    Run(700);
    const std::int32_t musicVolume = playout_->CurrentDeck().GetVolume();
    playout_->PlayJingl(1);
    Run(1500);

    const auto starts = recorder_.Of(PlayoutEvent::Kind::Start);
    const auto jingles = recorder_.Of(PlayoutEvent::Kind::Jingle);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(jingles.size(), 1u);
    const double music = Ms(starts[0].frame);
    const double jingle = Ms(jingles[0].frame);
    ASSERT_GT(jingle - music, 400.0);

    // Before: the music alone.
    EXPECT_NEAR(Amplitude(jingle - 250, kMusicHz), kMusicLevel, 0.01);
    EXPECT_LT(Amplitude(jingle - 250, kJingleHz), 0.002);
    // During: both, each at its own level; the music neither lowered nor paused.
    EXPECT_NEAR(Amplitude(jingle + 100, kMusicHz), kMusicLevel, 0.01);
    EXPECT_NEAR(Amplitude(jingle + 100, kJingleHz), kJingleLevel, 0.01);
    EXPECT_NEAR(Amplitude(jingle + 100, kMusicHz), Amplitude(jingle - 250, kMusicHz), 0.003);
    // After the jingle's end: the music alone again, and its deck's volume untouched.
    EXPECT_NEAR(Amplitude(jingle + 800, kMusicHz), kMusicLevel, 0.01);
    EXPECT_LT(Amplitude(jingle + 800, kJingleHz), 0.002);
    EXPECT_EQ(playout_->CurrentDeck().GetVolume(), musicVolume);
    EXPECT_EQ(playout_->CurrentDeck().GetState(), engine::kStatePlay);
    EXPECT_TRUE(playout_->Jingles().empty());
}

TEST_F(JingleMix, TheJingleVolumeScalesOnlyTheJingle) {
    Add(Tone("music.wav", kMusicHz, 3.0, kMusicLevel));
    playout_->JingleSlots[2] = Tone("jingle.wav", kJingleHz, 1.0, kJingleLevel);
    lists_.master().setHighlighted(0);
    Run(100);
    playout_->aPlay();
    Run(300);
    playout_->PlayJingl(2);
    Run(400);
    ASSERT_EQ(playout_->Jingles().size(), 1u);
    const double loud = Ms(recorder_.Of(PlayoutEvent::Kind::Jingle).at(0).frame);
    // The window's volume bar: this jingle from now on, and the next one.
    playout_->SetJingleVolume(*playout_->Jingles().front(), 50);
    const double quiet = driver_.Ms();
    Run(400);
    EXPECT_EQ(playout_->JinglVolume, 50);
    const double full = Amplitude(loud + 100, kJingleHz);
    const double half = Amplitude(quiet + 100, kJingleHz);
    EXPECT_NEAR(full, kJingleLevel, 0.01);
    // The output's volume curve is linear unless the settings ask for the logarithmic one.
    EXPECT_NEAR(half, kJingleLevel * 0.5, 0.005);
    EXPECT_NEAR(Amplitude(quiet + 100, kMusicHz), kMusicLevel, 0.01);
}

TEST_F(JingleMix, ACancelledJingleFallsSilentAndTheMusicPlaysOn) {
    Add(Tone("music.wav", kMusicHz, 3.0, kMusicLevel));
    playout_->JingleSlots[9] = Tone("jingle.wav", kJingleHz, 2.0, kJingleLevel);
    lists_.master().setHighlighted(0);
    Run(100);
    playout_->aPlay();
    Run(300);
    playout_->PlayJingl(9);
    playout_->PlayJingl(9);
    Run(400);
    ASSERT_EQ(playout_->Jingles().size(), 2u);
    const double both = driver_.Ms() - kWindowMs - 20;
    // One of the two cancelled: the other sounds on alone.
    playout_->CloseJingle(*playout_->Jingles().front());
    const double one = driver_.Ms();
    Run(400);
    ASSERT_EQ(playout_->Jingles().size(), 1u);
    playout_->CloseJingle(*playout_->Jingles().front());
    const double none = driver_.Ms();
    Run(400);
    EXPECT_TRUE(playout_->Jingles().empty());
    EXPECT_NEAR(Amplitude(both, kJingleHz), 2 * kJingleLevel, 0.01);
    EXPECT_NEAR(Amplitude(one + 100, kJingleHz), kJingleLevel, 0.01);
    EXPECT_LT(Amplitude(none + 100, kJingleHz), 0.002);
    EXPECT_NEAR(Amplitude(none + 100, kMusicHz), kMusicLevel, 0.01);
    EXPECT_EQ(playout_->CurrentDeck().GetState(), engine::kStatePlay);
}

}  // namespace
}  // namespace noctiva::automation
