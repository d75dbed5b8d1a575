// Files whose channel layout or sample rate changes part-way through: two MP3s joined end to end,
// chained Ogg streams. Each part must play at its own pitch, on the right sides, to the end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "base/atomic_file.hpp"
#include "offline_helpers.hpp"
#include "support/fixtures.hpp"

namespace noctiva::audio {
namespace {

using noctiva::test::TempDir;
using test::initOffline;
using test::peak;
using test::renderFrames;

// One second per part. Each channel's expression is given separately, "0" for a silent side.
struct Part {
    int rate;
    std::vector<std::string> channels;  // aevalsrc expression per channel
};

std::string makePart(const std::string& path, const Part& part, const std::string& codec) {
    std::string expr;
    for (const auto& c : part.channels) {
        expr += (expr.empty() ? "" : "|") + c;
    }
    std::vector<std::string> argv = {
        "ffmpeg", "-nostdin", "-v",
        "error",  "-y",       "-f",
        "lavfi",  "-i",       "aevalsrc=" + expr + ":s=" + std::to_string(part.rate) + ":d=1"};
    if (codec == "mp3") {
        argv.insert(argv.end(), {"-c:a", "libmp3lame", "-b:a", "128k"});
    } else {
        argv.insert(argv.end(), {"-c:a", "libvorbis", "-q:a", "4"});
    }
    argv.push_back(path);
    EXPECT_EQ(noctiva::test::runProgram(argv), 0) << path;
    return path;
}

// The parts' files joined byte for byte: for MP3 a plain concatenation, for Ogg a chained stream.
std::string joinParts(const TempDir& dir, const std::string& codec,
                      const std::vector<Part>& parts) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string one =
            makePart(dir.file("part" + std::to_string(i) + "." + codec), parts[i], codec);
        std::string bytes;
        EXPECT_TRUE(noctiva::base::readWholeFile(one, bytes));
        joined += bytes;
    }
    const std::string path = dir.file("joined." + codec);
    noctiva::test::writeFile(path, joined);
    return path;
}

const std::string kTone440 = "0.5*sin(2*PI*440*t)";
const std::string kTone1000 = "0.5*sin(2*PI*1000*t)";

struct ChangeCase {
    const char* name;
    const char* codec;
    std::vector<Part> parts;
    // Expected in the second part: frequency on each side (0 = silent side) and peak level.
    double leftFreq, rightFreq;
    float leftPeak, rightPeak;
};

TEST(FormatChange, EachPartPlaysAtItsOwnPitchOnItsSidesToTheEnd) {
    const ChangeCase cases[] = {
        // A mono part after stereo plays centred at full level, as a mono file does.
        {"mp3 stereo then mono",
         "mp3",
         {{44100, {kTone440, kTone440}}, {44100, {kTone1000}}},
         1000,
         1000,
         0.5f,
         0.5f},
        // A rate change must not play the later part at the wrong speed.
        {"mp3 44.1 kHz then 22.05 kHz",
         "mp3",
         {{44100, {kTone440, kTone440}}, {22050, {kTone1000, kTone1000}}},
         1000,
         1000,
         0.5f,
         0.5f},
        // A stereo part after a mono start keeps its sides: the right stays right.
        {"ogg mono then stereo",
         "ogg",
         {{44100, {kTone440}}, {44100, {"0", kTone1000}}},
         0,
         1000,
         0.0f,
         0.5f},
        {"ogg stereo then mono at 22.05 kHz",
         "ogg",
         {{44100, {kTone440, "0"}}, {22050, {kTone1000}}},
         1000,
         1000,
         0.5f,
         0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = joinParts(dir, c.codec, c.parts);
        AudioSystem system;
        initOffline(system);
        const ChannelId ch = system.openFile(path, StreamFlags{SampleFormat::Float32, false});
        ASSERT_NE(ch, 0u) << errorName(system.lastError());
        ASSERT_TRUE(system.play(ch));
        const auto out = renderFrames(system, 44100 * 3);
        // Both seconds are played, and nothing long after them (the joint of two MP3s carries
        // the codec's padding and the second file's header frame, under 100 ms).
        EXPECT_EQ(system.state(ch), ChannelState::Stopped);
        const auto end = system.endFrame(ch);
        ASSERT_TRUE(end);
        EXPECT_GT(*end, 88200u - 1000u);
        EXPECT_LT(*end, 88200u + 4410u);
        // The second part, away from the joint and the end.
        const std::size_t from = 44100 + 8000, to = 88200 - 8000;
        EXPECT_NEAR(peak(out, 0, from, to), c.leftPeak, 0.05f);
        EXPECT_NEAR(peak(out, 1, from, to), c.rightPeak, 0.05f);
        EXPECT_NEAR(test::zeroCrossingFrequency(out, from, to, 44100), c.leftFreq, 3.0);
        std::vector<float> right(out.begin() + 1, out.end());
        right.push_back(0);
        EXPECT_NEAR(test::zeroCrossingFrequency(right, from, to, 44100), c.rightFreq, 3.0);
        // The first part is untouched by the change.
        EXPECT_NEAR(test::zeroCrossingFrequency(out, 4000, 40000, 44100), 440.0, 3.0);
    }
}

}  // namespace
}  // namespace noctiva::audio
