#include "config/control_ranges.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace noctiva::config {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Mix and fade points reach the core as sample counts: 1e10 s or inf once overflowed the
// conversion and made a render write for ever. Each point is held to the spin edits' 0..10 s.
TEST(ControlRanges, CrossfadePointsAreHeldToZeroToTenSeconds) {
    struct Case {
        float read;
        float used;
    };
    for (const Case& c : {Case{1e10f, 10.0f}, Case{kInf, 10.0f}, Case{-kInf, 0.0f},
                          Case{kNaN, 0.0f}, Case{-0.5f, 0.0f}, Case{10.5f, 10.0f}}) {
        SCOPED_TRACE(c.read);
        Profile profile;
        profile.Crossfade.Settings.Advert.Fade = c.read;
        const auto notes = clampToControlRanges(profile);
        EXPECT_EQ(profile.Crossfade.Settings.Advert.Fade, c.used);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find("advert fade point"), std::string::npos) << notes[0];
    }
    Profile inRange;
    inRange.Crossfade.Settings.Music = MixTableEntry{4.7f, 10.0f, 1, 1, {0, 0}};
    EXPECT_TRUE(clampToControlRanges(inRange).empty());
    EXPECT_EQ(inRange.Crossfade.Settings.Music.Mix, 4.7f);
}

// A silence interval of zero fired the silence action every tick; the other keys with a control
// are held to its range as well, and each value that changes is named once.
TEST(ControlRanges, EveryKeyWithAControlIsClamped) {
    Profile profile;
    profile.QuietDetection.Interval = 0;
    profile.QuietDetection.Action = 7;
    profile.CompressorGain = 99;
    profile.Equalizer.Gains[3] = -40;
    profile.Options.JinglVolume = 250;
    profile.Reverb.Settings.fReverbTime = 1e9f;
    profile.Flanger.Settings.lPhase = 9;
    profile.Echo.Settings.fLeftDelay = kNaN;
    profile.Gargle.Settings.dwRateHz = 0;
    profile.Gargle.Settings.dwWaveShape = 1;
    profile.Loudness.Target = -50;
    const auto notes = clampToControlRanges(profile);
    EXPECT_EQ(profile.QuietDetection.Interval, 1);
    EXPECT_EQ(profile.QuietDetection.Action, 1);
    EXPECT_EQ(profile.CompressorGain, 60);
    EXPECT_EQ(profile.Equalizer.Gains[3], -10);
    EXPECT_EQ(profile.Options.JinglVolume, 100);
    EXPECT_EQ(profile.Reverb.Settings.fReverbTime, 3000.0f);
    EXPECT_EQ(profile.Reverb.Settings.fHighFreqRTRatio, 0.001f);
    EXPECT_EQ(profile.Flanger.Settings.lPhase, 4);
    EXPECT_EQ(profile.Echo.Settings.fLeftDelay, 333.0f);
    EXPECT_EQ(profile.Echo.Settings.fRightDelay, 1.0f);
    EXPECT_EQ(profile.Gargle.Settings.dwRateHz, 1u);
    EXPECT_EQ(profile.Loudness.Target, -30);
    // Band; reverb time and ratio; phase; both echo delays; gargle rate; compressor; interval;
    // action; volume; loudness target.
    EXPECT_EQ(notes.size(), 12u);
    for (const auto& note : notes) {
        EXPECT_NE(note.find(" is outside "), std::string::npos) << note;
    }
    EXPECT_EQ(notes[0], "Equalizer Settings, band 3: -40 is outside -10..10, -10 is used");

    // Clamped once: the values are in range now.
    EXPECT_TRUE(clampToControlRanges(profile).empty());
    Profile fresh;
    fresh.QuietDetection.Interval = 600;
    EXPECT_TRUE(clampToControlRanges(fresh).empty());  // all-zero effect records say nothing
    fresh.QuietDetection.Interval = -3;
    EXPECT_EQ(clampToControlRanges(fresh).size(), 1u);
    EXPECT_EQ(fresh.QuietDetection.Interval, 1);
}

}  // namespace
}  // namespace noctiva::config
