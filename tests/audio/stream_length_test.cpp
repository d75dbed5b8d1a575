// Lengths known before decoding: what the frame and page headers say must be where decoding ends,
// even when the container's own header is missing, guesses, or lies.
#include <gtest/gtest.h>

#include <functional>

#include "audio/audio_system.hpp"
#include "support/fixtures.hpp"
#include "support/length_fixtures.hpp"

namespace noctiva::audio {
namespace {

using noctiva::test::TempDir;

std::int64_t decodeAllFrames(AudioSystem& system, ChannelId ch) {
    std::vector<std::byte> buf(65536);
    std::int64_t total = 0;
    for (;;) {
        const std::int64_t got = system.readDecoded(ch, buf);
        if (got <= 0) {
            return total / system.format(ch)->bytesPerFrame();
        }
        total += got;
    }
}

struct LengthCase {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    bool exact;        // known exactly before decoding
    double tolerance;  // frames between the length at open and what decoding reaches
};

TEST(StreamLength, KnownBeforeDecodingWhereTheContainerGuessesOrLies) {
    TempDir dir;
    const LengthCase cases[] = {
        {"vbr mp3 without xing",
         [](const TempDir& d) { return test::makeVbrMp3WithoutXing(d.file("vbr.mp3"), 2, 4); },
         true, 0},
        {"mp3 with a corrupt frame count",
         [](const TempDir& d) {
             return test::makeMp3WithXingFrames(d.file("huge.mp3"), 3, 0x7FFFFFF0u);
         },
         true, 1152},
        {"mp3 with a frame count too small",
         [](const TempDir& d) { return test::makeMp3WithXingFrames(d.file("tiny.mp3"), 3, 3); },
         true, 1152},
        // A count that a size check at the extremes of the bit rates would still believe.
        {"constant-rate mp3 whose count is 60 % of its frames",
         [](const TempDir& d) { return test::makeMp3WithXingFrames(d.file("short.mp3"), 4, 92); },
         true, 1152},
        {"two vbr mp3s joined",
         [](const TempDir& d) { return test::makeJoinedVbrMp3(d.file("joined.mp3"), 2, 3); },
         // The second file's own info frame and encoder delay decode as a frame of silence.
         true, 3 * 1152},
        {"chained ogg",
         [](const TempDir& d) {
             return test::makeChainedOgg(d.file("chain.ogg"), {{2.0, 44100}, {3.0, 44100}});
         },
         // At the join the decoder may keep the first chain's last block whole.
         true, 2048},
        {"ogg whose last granule position is corrupt",
         [](const TempDir& d) {
             return test::makeOggWithLastGranule(d.file("granule.ogg"), 4, 0xFFFFFFF0u);
         },
         false, 4410},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make(dir);
        AudioSystem system;
        const ChannelId ch = system.openFile(path, StreamFlags{SampleFormat::Int16, true});
        ASSERT_NE(ch, 0u) << errorName(system.lastError());
        const int bpf = system.format(ch)->bytesPerFrame();
        const std::int64_t atOpen = system.length(ch) / bpf;
        EXPECT_EQ(system.lengthIsExact(ch), c.exact);
        const std::int64_t decoded = decodeAllFrames(system, ch);
        EXPECT_GT(decoded, 44100);
        EXPECT_NEAR(static_cast<double>(atOpen), static_cast<double>(decoded), c.tolerance);
        EXPECT_TRUE(system.lengthIsExact(ch));  // decoding reached the end
        system.freeChannel(ch);
    }
}

TEST(StreamLength, AChainAtAnotherRateCountsAsItSoundsAtTheFirstRate) {
    TempDir dir;
    const std::string path =
        test::makeChainedOgg(dir.file("rates.ogg"), {{2.0, 44100}, {2.0, 22050}});
    AudioSystem system;
    const ChannelId ch = system.openFile(path, StreamFlags{SampleFormat::Int16, true});
    ASSERT_NE(ch, 0u) << errorName(system.lastError());
    EXPECT_EQ(system.format(ch)->sampleRate, 44100);
    EXPECT_TRUE(system.lengthIsExact(ch));
    EXPECT_EQ(system.length(ch) / system.format(ch)->bytesPerFrame(), 4 * 44100);
}

TEST(StreamLength, AnMp3DamagedInTheMiddleCountsTheFramesAroundTheDamage) {
    TempDir dir;
    const std::string path = test::makeVbrMp3WithoutXing(dir.file("damaged.mp3"), 1, 3);
    std::string bytes;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char block[4096];
        std::size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
            bytes.append(block, got);
        }
        std::fclose(f);
    }
    bytes.replace(bytes.size() / 2, 3000, 3000, 'x');
    noctiva::test::writeFile(path, bytes);
    AudioSystem system;
    const ChannelId ch = system.openFile(path, StreamFlags{SampleFormat::Int16, true});
    ASSERT_NE(ch, 0u);
    const std::int64_t atOpen = system.length(ch) / 4;
    const std::int64_t decoded = decodeAllFrames(system, ch);
    // The frames the damage hit are lost to both; the count never stops at the damage.
    EXPECT_GT(decoded, 3 * 44100);
    EXPECT_NEAR(static_cast<double>(atOpen), static_cast<double>(decoded), 3 * 1152);
}

}  // namespace
}  // namespace noctiva::audio
