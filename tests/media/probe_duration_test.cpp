/*
 * Checks that ProbeDuration returns a stream's length in milliseconds for encoded tones of several
 * formats. It must return 0 for junk, missing, non-file and unreadable CD-track names, and must
 * give the real length when a header's frame count, granule position or chaining would mislead. It
 * also checks how cdTrackNumber takes the track number out of a ".cda" file name.
 */
#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "media/probe_duration.hpp"
#include "media_test_support.hpp"
#include "support/fixtures.hpp"
#include "support/length_fixtures.hpp"

namespace noctiva::media {
namespace {

TEST(ProbeDurationTest, DecodeOnlyStreamsOfEachKind) {
    test::TempDir dir;
    // The tones are 2.5 s long, and each format may be off by up to 60 ms.
    audio::AudioSystem audio;  // decode-only streams need no device
    struct Case {
        const char* name;
        std::vector<std::string> codec;
    };
    const Case cases[] = {
        {"a.wav", {}},
        {"a.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"a.ogg", {"-c:a", "libvorbis"}},
        {"a.wma", {"-c:a", "wmav2"}},
    };
    for (const auto& c : cases) {
        const std::string path =
            test::makeTone(dir.file(c.name), {.seconds = 2.5, .codec = c.codec});
        const std::uint32_t ms = ProbeDuration(audio, path);
        EXPECT_NEAR(static_cast<double>(ms), 2500.0, 60.0) << c.name;
    }
    testing::writeBytes(dir.file("junk.mp3"), std::string(1000, 'x'));
    EXPECT_EQ(ProbeDuration(audio, dir.file("junk.mp3")), 0u);
    EXPECT_EQ(ProbeDuration(audio, dir.file("missing.mp3")), 0u);
    // Every failure comes back as 0 rather than as an error.
    EXPECT_EQ(ProbeDuration(audio, "line.in"), 0u);
    // The third argument names a path that does not exist in the temporary directory.
    EXPECT_EQ(ProbeDuration(audio, dir.file("Track01.cda"), dir.file("no-device")), 0u);
}

TEST(ProbeDurationTest, FilesWhoseHeadersGuessOrLie) {
    test::TempDir dir;
    audio::AudioSystem audio;
    struct Case {
        std::string path;
        double ms;
        double tolerance;
    };
    // Each expected length is what the file really plays, not what its header claims: the chained
    // Ogg is its sections' 2 s and 3 s added together.
    const Case cases[] = {
        // Without a LAME tag the encoder's delay and padding (about 1.5 frames) are heard too.
        {test::makeVbrMp3WithoutXing(dir.file("vbr.mp3"), 2, 4), 6000, 60},
        {test::makeMp3WithXingFrames(dir.file("huge.mp3"), 3, 0x7FFFFFF0u), 3000, 30},
        {test::makeChainedOgg(dir.file("chain.ogg"), {{2, 44100}, {3, 44100}}), 5000, 30},
        {test::makeOggWithLastGranule(dir.file("granule.ogg"), 4, 0xFFFFFFF0u), 4000, 100},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(static_cast<double>(ProbeDuration(audio, c.path)), c.ms, c.tolerance) << c.path;
    }
}

// Digits must follow "Track" up to the extension, in any letter case. A directory in front of the
// name is ignored, and missing digits, a trailing non-digit or another prefix give 0.
TEST(ProbeDurationTest, CdTrackNames) {
    EXPECT_EQ(cdTrackNumber("/media/cd/Track01.cda"), 1);
    EXPECT_EQ(cdTrackNumber("TRACK12.CDA"), 12);
    EXPECT_EQ(cdTrackNumber("Track.cda"), 0);
    EXPECT_EQ(cdTrackNumber("Track1x.cda"), 0);
    EXPECT_EQ(cdTrackNumber("song.cda"), 0);
}

}  // namespace
}  // namespace noctiva::media
