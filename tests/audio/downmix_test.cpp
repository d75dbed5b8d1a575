// Files with more channels than the two sides of the output.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "offline_helpers.hpp"
#include "support/fixtures.hpp"

namespace noctiva::audio {
namespace {

using noctiva::test::TempDir;
using test::initOffline;
using test::peak;
using test::renderFrames;

// A one-second 7.1 WAV (FL FR FC LFE BL BR SL SR) with one expression per channel.
std::string make71(const std::string& path, const std::vector<std::string>& channels) {
    std::string expr;
    for (const auto& c : channels) {
        expr += (expr.empty() ? "" : "|") + c;
    }
    EXPECT_EQ(noctiva::test::runProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi",
                                         "-i", "aevalsrc=" + expr + ":c=7.1:s=44100:d=1", "-c:a",
                                         "pcm_f32le", path}),
              0);
    return path;
}

std::vector<float> play(const std::string& path) {
    AudioSystem system;
    initOffline(system);
    const ChannelId ch = system.openFile(path, StreamFlags{SampleFormat::Float32, false});
    EXPECT_NE(ch, 0u) << errorName(system.lastError());
    EXPECT_EQ(system.format(ch).value_or(StreamFormat{}).channels, 8);
    EXPECT_TRUE(system.play(ch));
    return renderFrames(system, 40000);
}

TEST(DownMix, TheLfeChannelReachesBothSides) {
    TempDir dir;
    const std::string bass = "0.8*sin(2*PI*60*t)";
    const auto out = play(make71(dir.file("lfe.wav"), {"0", "0", "0", bass, "0", "0", "0", "0"}));
    const float left = peak(out, 0, 2000, 38000);
    const float right = peak(out, 1, 2000, 38000);
    EXPECT_GT(left, 0.1f);
    EXPECT_FLOAT_EQ(left, right);
}

TEST(DownMix, AFullScaleSurroundFileDoesNotClip) {
    TempDir dir;
    const std::string tone = "0.9*sin(2*PI*440*t)";
    const auto out = play(make71(dir.file("all.wav"), std::vector<std::string>(8, tone)));
    // Every channel in phase at 0.9: the sum is scaled down to the same 0.9, not clamped at 1.
    EXPECT_NEAR(peak(out, 0, 2000, 38000), 0.9f, 0.01f);
    EXPECT_NEAR(peak(out, 1, 2000, 38000), 0.9f, 0.01f);
}

}  // namespace
}  // namespace noctiva::audio
