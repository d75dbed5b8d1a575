// NaN and infinite samples from a damaged file or a user procedure never reach an effect or the
// output.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "base/atomic_file.hpp"
#include "offline_helpers.hpp"
#include "support/fixtures.hpp"

namespace noctiva::audio {
namespace {

using noctiva::test::makeTone;
using noctiva::test::TempDir;
using noctiva::test::ToneSpec;
using test::initOffline;
using test::renderFrames;

constexpr std::size_t kBadFrame = 20000;

// A float WAV tone with a NaN, +inf and -inf written over three of its samples near kBadFrame.
std::string damagedTone(const TempDir& dir, int rate, std::string& clean) {
    clean = makeTone(dir.file("clean" + std::to_string(rate) + ".wav"),
                     ToneSpec{1000, 1.0, 0.5, rate, 2, {"-c:a", "pcm_f32le"}});
    std::string bytes;
    EXPECT_TRUE(noctiva::base::readWholeFile(clean, bytes));
    const std::size_t data = bytes.find("data") + 8;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (std::size_t i = 0; i < 3; ++i) {
        // Left, right, left of three frames 10 apart.
        const std::size_t sample = (kBadFrame + 10 * i) * 2 + (i % 2);
        std::memcpy(bytes.data() + data + sample * 4, &bad[i], 4);
    }
    const std::string path = dir.file("damaged" + std::to_string(rate) + ".wav");
    noctiva::test::writeFile(path, bytes);
    return path;
}

std::vector<float> playWithCompressor(const std::string& path, SampleFormat format) {
    AudioSystem system;
    initOffline(system);
    const ChannelId ch = system.openFile(path, StreamFlags{format, false});
    EXPECT_NE(ch, 0u) << errorName(system.lastError());
    const EffectId comp = system.addEffect(ch, EffectType::Compressor);
    EXPECT_NE(comp, 0u);
    EXPECT_TRUE(system.setEffectParameters(comp, CompressorRecord{0, 10, 200, -20, 4, 4}));
    EXPECT_TRUE(system.play(ch));
    return renderFrames(system, 44100);
}

TEST(NonFinite, DamagedSamplesOfAFileBecomeSilenceBeforeAnyEffect) {
    struct Case {
        int rate;
        SampleFormat format;
    };
    for (const Case c : {Case{44100, SampleFormat::Float32}, Case{44100, SampleFormat::Int16},
                         Case{22050, SampleFormat::Float32}}) {
        SCOPED_TRACE(c.rate);
        TempDir dir;
        std::string cleanPath;
        const std::string damaged = damagedTone(dir, c.rate, cleanPath);
        const auto out = playWithCompressor(damaged, c.format);
        const auto clean = playWithCompressor(cleanPath, c.format);
        ASSERT_EQ(out.size(), clean.size());
        // Where the bad samples land on the device's clock (the resampled file lands later).
        const std::size_t at = kBadFrame * 44100 / static_cast<std::size_t>(c.rate);
        std::size_t nonFinite = 0;
        float furthest = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (!std::isfinite(out[i])) {
                ++nonFinite;
                continue;
            }
            const std::size_t frame = i / 2;
            // The three samples, plus the resampler's filter length around them.
            if (frame + 400 < at || frame > at + 400) {
                furthest = std::max(furthest, std::fabs(out[i] - clean[i]));
            }
        }
        EXPECT_EQ(nonFinite, 0u);
        // Away from the three replaced samples the output is the clean file's, compressor and
        // all: nothing was spread over a block.
        EXPECT_LT(furthest, 1e-3f);
    }
}

TEST(NonFinite, AUserStreamsNaNNeverReachesTheOutput) {
    AudioSystem system;
    initOffline(system);
    std::size_t calls = 0;
    const ChannelId ch = system.openUserStream(44100, 2, [&](float* out, std::size_t frames) {
        for (std::size_t i = 0; i < frames * 2; ++i) {
            out[i] = 0.25f;
        }
        if (calls++ % 2 == 0) {
            out[0] = std::numeric_limits<float>::quiet_NaN();
            out[frames] = std::numeric_limits<float>::infinity();
        }
        return frames;
    });
    ASSERT_NE(ch, 0u);
    const EffectId comp = system.addEffect(ch, EffectType::Compressor);
    ASSERT_TRUE(system.setEffectParameters(comp, CompressorRecord{0, 10, 200, -20, 4, 4}));
    ASSERT_TRUE(system.play(ch));
    const auto out = renderFrames(system, 8192);
    std::size_t nonFinite = 0;
    for (float s : out) {
        nonFinite += std::isfinite(s) ? 0 : 1;
    }
    EXPECT_EQ(nonFinite, 0u);
    EXPECT_GT(test::peak(out, 0, 4096, 8192), 0.05f);
}

}  // namespace
}  // namespace noctiva::audio
