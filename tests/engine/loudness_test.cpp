// Loudness levelling: the gain a track gets, the decks applying it, and the measurements kept.
#include <cmath>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "deck_fixture.hpp"
#include "engine/loudness_gain.hpp"
#include "engine/loudness_library.hpp"

namespace noctiva::engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(LevellingGain, BringsTheTrackToTheTargetWithinThePeakCeiling) {
    struct Case {
        double lufs, peak, target, gain;
    };
    const Case cases[] = {
        {-10, -9, -16, -6},     // loud track turned down
        {-28, -20, -16, 12},    // quiet track turned up
        {-28, -6, -16, 5},      // its peaks allow only +5 dB before -1 dBTP
        {-20, 0.5, -16, -1.5},  // a track already over the ceiling comes down below it
        {-16, -3, -16, 0},     {-kInf, -kInf, -16, 0},  // silence: nothing to level
        {-20, -kInf, -16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lufs << " LUFS, " << c.peak << " dBTP");
        EXPECT_DOUBLE_EQ(LevellingGainDb({c.lufs, c.peak}, c.target), c.gain);
    }
    EXPECT_NEAR(DbToGain(-6.0206), 0.5f, 1e-4);
}

// Measurements the test decides, and the paths the decks asked for.
class FixedLoudness final : public LoudnessSource {
  public:
    std::optional<audio::LoudnessMeasure> Lookup(const std::string& path) override {
        asked.push_back(path);
        const auto found = known.find(path);
        return found == known.end() ? std::nullopt : std::optional(found->second);
    }
    std::map<std::string, audio::LoudnessMeasure> known;
    std::vector<std::string> asked;
};

class DeckLevelling : public test::DeckFixture {
  protected:
    // The tone's peak over 100 ms, after its start.
    float PeakNow() {
        const std::vector<float> out = Render(100);
        float peak = 0;
        for (float s : out) {
            peak = std::max(peak, std::fabs(s));
        }
        return peak;
    }
    FixedLoudness loudness_;
};

// The deck opens a track at the gain its loudness asks for and keeps that gain to the end,
// whatever becomes known or changes while it plays; the next track takes the new setting.
TEST_F(DeckLevelling, GainIsSetAtTheStartAndHeldToTheEnd) {
    const std::string a = Tone("a.wav", 2.0);  // peak 0.5
    const std::string b = Tone("b.wav", 2.0);
    context_->SetLoudnessSource(&loudness_);

    // Off: unity, and nothing is asked.
    deck_->PlayFile(a);
    Render(50);
    EXPECT_NEAR(PeakNow(), 0.5f, 0.01f);
    EXPECT_TRUE(loudness_.asked.empty());

    // On, the track known at -10 LUFS: -6 dB towards -16 (kept low: the compressor after the
    // gain would shape a tone near full scale).
    context_->SetLevelling(Levelling{true, -16});
    loudness_.known[a] = {-10, -6};
    deck_->PlayFile(a);
    Render(50);
    EXPECT_NEAR(PeakNow(), 0.25f, 0.005f);
    // Mid-track changes are heard from the next track only.
    context_->SetLevelling(Levelling{true, -30});
    loudness_.known[a] = {-40, -30};
    EXPECT_NEAR(PeakNow(), 0.25f, 0.005f);
    loudness_.known[a] = {-10, -6};
    deck_->PlayFile(a);
    Render(50);
    EXPECT_NEAR(PeakNow(), 0.05f, 0.005f);
    deck_->Stop();

    // A track not measured yet plays at unity, and keeps it when its measurement arrives.
    deckB_->PlayFile(b);
    Render(50);
    EXPECT_NEAR(PeakNow(), 0.5f, 0.01f);
    loudness_.known[b] = {-10, -6};
    EXPECT_NEAR(PeakNow(), 0.5f, 0.01f);
    EXPECT_EQ(loudness_.asked.back(), b);
}

class LibraryTest : public ::testing::Test {
  protected:
    std::string Tone(const std::string& name, double amplitude) {
        return noctiva::test::makeTone(dir_.file(name),
                                       noctiva::test::ToneSpec{997, 3, amplitude, 44100, 2, {}});
    }
    std::string cacheFile() const { return config::loudnessCachePath(dir_.path() + "/"); }
    noctiva::test::TempDir dir_;
};

// The player's way: a track is measured on the worker, never on the asking thread; the result
// is kept in the cache file and found again by the next run without measuring.
TEST_F(LibraryTest, BackgroundMeasuresOnceAndKeepsTheResult) {
    const std::string loud = Tone("loud.wav", 0.5);
    const std::string quiet = Tone("quiet.wav", 0.05);
    {
        LoudnessLibrary library(cacheFile(), LoudnessLibrary::Mode::Background);
        EXPECT_EQ(library.Load(), "");
        EXPECT_FALSE(library.Lookup(loud));  // not known yet: asked for, not waited for
        library.Request({quiet, loud, dir_.file("missing.wav"), "line.in"});
        library.WaitIdle();
        EXPECT_EQ(library.Pending(), 0u);
        const auto measured = library.Lookup(loud);
        ASSERT_TRUE(measured);
        EXPECT_NEAR(measured->lufs, 20 * std::log10(0.5), 0.1);
        ASSERT_TRUE(library.Lookup(quiet));
        EXPECT_NEAR(library.Lookup(quiet)->lufs, 20 * std::log10(0.05), 0.1);
    }
    ASSERT_TRUE(std::filesystem::exists(cacheFile()));

    // The next run knows both from the file, even in on-demand mode without measuring; the
    // track rewritten since is measured again.
    Tone("quiet.wav", 0.1);
    LoudnessLibrary next(cacheFile(), LoudnessLibrary::Mode::Background);
    EXPECT_EQ(next.Load(), "");
    EXPECT_TRUE(next.Lookup(loud));
    EXPECT_FALSE(next.Lookup(quiet));
    next.WaitIdle();
    ASSERT_TRUE(next.Lookup(quiet));
    EXPECT_NEAR(next.Lookup(quiet)->lufs, 20 * std::log10(0.1), 0.1);
}

// The offline render's way: measured at once, so the first play is already levelled; a file
// that is no audio is tried once.
TEST_F(LibraryTest, OnDemandMeasuresAtOnceAndSkipsWhatFailed) {
    const std::string tone = Tone("tone.wav", 0.25);
    noctiva::test::writeFile(dir_.file("junk.mp3"), std::string(3000, 'j'));
    LoudnessLibrary library(cacheFile(), LoudnessLibrary::Mode::OnDemand);
    const auto measured = library.Lookup(tone);
    ASSERT_TRUE(measured);
    EXPECT_NEAR(measured->lufs, 20 * std::log10(0.25), 0.1);
    EXPECT_FALSE(library.Lookup(dir_.file("junk.mp3")));
    EXPECT_FALSE(library.Lookup(dir_.file("junk.mp3")));
    EXPECT_EQ(library.Save(), "");
    LoudnessLibrary again(cacheFile(), LoudnessLibrary::Mode::OnDemand);
    EXPECT_EQ(again.Load(), "");
    std::filesystem::remove(tone);  // a cached entry still needs its file, unchanged
    EXPECT_FALSE(again.Lookup(tone));
}

}  // namespace
}  // namespace noctiva::engine
