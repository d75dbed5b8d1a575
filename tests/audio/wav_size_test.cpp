// WAV files whose header cannot tell their length: written to a pipe (size fields 0 or
// 0xFFFFFFFF) or cut short of what the header promises.
#include <cstring>
#include <optional>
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

void putLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

struct SizeCase {
    const char* name;
    std::optional<std::uint32_t> riffSize;  // written over the RIFF size field
    std::optional<std::uint32_t> dataSize;  // written over the data chunk's size field
    std::size_t keepFrames;                 // frames left in the file (of 2 s at 44.1 kHz)
    bool partialFrame = false;              // and half a frame after them
};

// `tone` (a 2 s stereo 16-bit WAV) with its size fields and length changed as the case says.
std::string damagedWav(const TempDir& dir, const std::string& tone, const SizeCase& c) {
    std::string bytes;
    EXPECT_TRUE(noctiva::base::readWholeFile(tone, bytes));
    const std::size_t data = bytes.find("data");
    if (c.riffSize) {
        putLe32(bytes, 4, *c.riffSize);
    }
    if (c.dataSize) {
        putLe32(bytes, data + 4, *c.dataSize);
    }
    bytes.resize(data + 8 + c.keepFrames * 4 + (c.partialFrame ? 2 : 0));
    const std::string path = dir.file(std::string(c.name) + ".wav");
    noctiva::test::writeFile(path, bytes);
    return path;
}

const SizeCase kCases[] = {
    {"sizes zero", 0u, 0u, 88200},
    {"sizes all ones", 0xFFFFFFFFu, 0xFFFFFFFFu, 88200},
    {"data size zero", std::nullopt, 0u, 88200},
    {"cut to half a second", std::nullopt, std::nullopt, 22050},
    {"piped and cut mid-frame", 0xFFFFFFFFu, 0xFFFFFFFFu, 30000, true},
};

TEST(WavSize, TheLengthIsWhatTheFileHoldsWhenTheHeaderCannotTell) {
    TempDir dir;
    const std::string tone = makeTone(dir.file("tone.wav"), ToneSpec{440, 2.0, 0.5, 44100, 2, {}});
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = damagedWav(dir, tone, c);
        AudioSystem system;
        const ChannelId ch = system.openFile(path, StreamFlags{SampleFormat::Int16, true});
        ASSERT_NE(ch, 0u) << errorName(system.lastError());
        EXPECT_EQ(system.length(ch), static_cast<std::int64_t>(c.keepFrames * 4));
        // Known before a sample is heard, so the mix points land from the start.
        EXPECT_TRUE(system.lengthIsExact(ch));
        std::vector<std::byte> all(c.keepFrames * 4 + 65536);
        std::int64_t decoded = 0;
        for (std::int64_t got = 1; got > 0; decoded += got) {
            got = system.readDecoded(ch, std::span(all).subspan(static_cast<std::size_t>(decoded)));
        }
        EXPECT_EQ(decoded, static_cast<std::int64_t>(c.keepFrames * 4));
    }
}

}  // namespace
}  // namespace noctiva::audio
