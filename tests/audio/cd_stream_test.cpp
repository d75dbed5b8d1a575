/*
 * Builds a small BIN/CUE disc image in a temporary directory and checks how the audio system reads
 * its tracks on the offline backend. Each track opens as its own channel whose length is given in
 * bytes. Track two is played, and its pitch and level are measured. The test also checks seeking
 * inside a sector, and that a missing track and a missing cue sheet are refused.
 */
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "offline_helpers.hpp"
#include "support/fixtures.hpp"

namespace noctiva::audio {
namespace {

// A BIN/CUE image with two audio tracks: a 1000 Hz tone of 75 sectors (one second) and a
// 500 Hz tone of 150 sectors. CD audio is 44100 Hz stereo, 2352 bytes a sector, little-endian.
std::string makeImage(const noctiva::test::TempDir& dir) {
    // One CD sector of 2352 bytes holds 588 stereo frames of 16-bit samples (2352 / 4). Amplitude
    // 16384 is half of the 32768 full scale, so the tone should render with a peak near 0.5.
    std::string bin;
    auto addTone = [&](double freq, int sectors) {
        const int frames = sectors * 588;
        for (int i = 0; i < frames; ++i) {
            const auto v = static_cast<std::int16_t>(
                std::lround(16384 * std::sin(2 * std::numbers::pi * freq * i / 44100)));
            // The same sample goes into both channels, low byte first.
            for (int c = 0; c < 2; ++c) {
                bin.push_back(static_cast<char>(v & 0xFF));
                bin.push_back(static_cast<char>((v >> 8) & 0xFF));
            }
        }
    };
    addTone(1000, 75);
    addTone(500, 150);
    noctiva::test::writeFile(dir.file("disc.bin"), bin);
    // INDEX times are minutes:seconds:sectors, so 00:01:00 is one second, or 75 sectors. That is
    // exactly where track one's 75 sectors end.
    const std::string cue =
        "FILE \"disc.bin\" BINARY\n"
        "  TRACK 01 AUDIO\n"
        "    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n"
        "    INDEX 01 00:01:00\n";
    noctiva::test::writeFile(dir.file("disc.cue"), cue);
    return dir.file("disc.cue");
}

TEST(CdStream, TracksOfAnImagePlayWithTheirLengths) {
    noctiva::test::TempDir dir;
    const std::string cue = makeImage(dir);
    AudioSystem system;
    test::initOffline(system);

    const ChannelId one = system.openCdTrack(cue, 1, StreamFlags{});
    ASSERT_NE(one, 0u) << errorName(system.lastError());
    // Lengths are in bytes: 75 sectors × 2352 = 176400.
    EXPECT_EQ(system.length(one), 75 * 2352);
    const ChannelId two = system.openCdTrack(cue, 2, StreamFlags{});
    ASSERT_NE(two, 0u);
    EXPECT_EQ(system.length(two), 150 * 2352);

    ASSERT_TRUE(system.play(two));
    const auto out = test::renderFrames(system, 44100);
    EXPECT_NEAR(test::zeroCrossingFrequency(out, 0, 44100, 44100), 500.0, 1.0);
    EXPECT_NEAR(test::peak(out, 0, 0, 44100), 0.5, 0.01);

    // A seek into the middle of a sector lands on its sample.
    ASSERT_TRUE(system.setPosition(two, 1000 * 4));
    EXPECT_EQ(system.position(two), 1000 * 4);

    // The cue sheet lists only two tracks.
    EXPECT_EQ(system.openCdTrack(cue, 3, StreamFlags{}), 0u);
    EXPECT_EQ(system.lastError(), ErrorCode::FileNotFound);
    EXPECT_EQ(system.openCdTrack(dir.file("none.cue"), 1, StreamFlags{}), 0u);
    EXPECT_EQ(system.lastError(), ErrorCode::FileNotFound);
}

}  // namespace
}  // namespace noctiva::audio
