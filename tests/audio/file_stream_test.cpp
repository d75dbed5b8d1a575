/*
 * Checks file streams end to end: each container and codec decodes a generated tone to the
 * expected length, bad or unreadable files fail with distinct error codes, a failed open's error
 * survives another thread's successful call, a WAV cut shorter than its header stops at its real
 * data end, and seeking lands on the exact sample. Tones come from makeTone or ffmpeg, and
 * decodeAll drains a channel so decoded sizes can be compared with length and bytesToSeconds.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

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

// Pulls decoded bytes in 64 KiB reads until readDecoded returns zero or less, so end of stream and
// an error both stop the loop; the result counts bytes, not frames.
std::int64_t decodeAll(AudioSystem& system, ChannelId ch) {
    std::vector<std::byte> buf(65536);
    std::int64_t total = 0;
    for (;;) {
        const std::int64_t got = system.readDecoded(ch, buf);
        if (got <= 0) {
            return total;
        }
        total += got;
    }
}

// The codec arguments are passed to makeTone for encoding; an empty list leaves the WAV at its
// default encoding.
struct FormatCase {
    const char* name;
    const char* extension;
    std::vector<std::string> codec;
    bool exactLength;  // the length is known exactly before decoding
};

TEST(FileStream, EachFormatDecodesAKnownToneToItsLength) {
    TempDir dir;
    const FormatCase cases[] = {
        {"wav", ".wav", {}, true},
        {"mp3", ".mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, true},
        {"ogg", ".ogg", {"-c:a", "libvorbis", "-q:a", "4"}, false},
        {"wma", ".wma", {"-c:a", "wmav2", "-b:a", "128k"}, false},
        {"flac", ".flac", {"-c:a", "flac"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = makeTone(dir.file(std::string("tone") + c.extension),
                                          ToneSpec{440, 2.0, 0.5, 44100, 2, c.codec});
        AudioSystem system;
        const ChannelId ch = system.openFile(path, StreamFlags{SampleFormat::Int16, true});
        ASSERT_NE(ch, 0u) << errorName(system.lastError());
        const auto format = system.format(ch);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->sampleRate, 44100);
        EXPECT_EQ(format->channels, 2);
        const std::int64_t estimated = system.length(ch);
        const std::int64_t decoded = decodeAll(system, ch);
        // Two seconds, give or take one codec frame of edge handling for the lossy formats.
        EXPECT_NEAR(static_cast<double>(decoded) / 4, 88200.0, c.exactLength ? 0.0 : 2048.0);
        if (c.exactLength) {
            EXPECT_EQ(estimated, decoded);
        }
        // After the real end the length is what was decoded.
        EXPECT_EQ(system.length(ch), decoded);
        // For example, 352800 bytes gives 88200 frames and 88200 / 44100 = 2.0 seconds.
        EXPECT_DOUBLE_EQ(system.bytesToSeconds(ch, decoded),
                         static_cast<double>(decoded / 4) / 44100);
        EXPECT_TRUE(system.freeChannel(ch));
    }
}

TEST(FileStream, BadFilesFailWithSpecificCodes) {
    TempDir dir;
    noctiva::test::writeFile(dir.file("empty.mp3"), "");
    noctiva::test::writeFile(dir.file("text.mp3"), std::string(4000, 'x'));
    const std::string good = makeTone(dir.file("good.wav"), ToneSpec{});
    std::string bytes;
    {
        std::FILE* f = std::fopen(good.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        bytes.resize(30);
        // The test stops here unless all 30 bytes are read, so cut.wav always holds exactly that
        // prefix.
        ASSERT_EQ(std::fread(bytes.data(), 1, 30, f), 30u);
        std::fclose(f);
    }
    noctiva::test::writeFile(dir.file("cut.wav"), bytes);  // header cut before the data

    AudioSystem system;
    initOffline(system);
    struct Case {
        std::string path;
        ErrorCode code;
    } cases[] = {
        {dir.file("missing.mp3"), ErrorCode::FileNotFound},
        {dir.file("empty.mp3"), ErrorCode::UnknownFormat},
        {dir.file("text.mp3"), ErrorCode::UnknownFormat},
        {dir.file("cut.wav"), ErrorCode::UnknownFormat},
        {dir.path(), ErrorCode::FileRead},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(system.openFile(c.path, StreamFlags{}), 0u) << c.path;
        EXPECT_EQ(system.lastError(), c.code) << c.path << ": " << errorName(system.lastError());
    }
    // No open in this test succeeded, so 12345 was never handed out as a channel.
    EXPECT_FALSE(system.play(12345));
    EXPECT_EQ(system.lastError(), ErrorCode::BadHandle);
}

TEST(FileStream, AFailedOpenKeepsItsErrorWhateverAnotherThreadDoesMeanwhile) {
    TempDir dir;
    const std::string good = makeTone(dir.file("good.wav"), ToneSpec{});
    AudioSystem system;
    initOffline(system);
    const ChannelId playing = system.openFile(good, StreamFlags{});
    ASSERT_NE(playing, 0u);

    ErrorCode returned = ErrorCode::Ok;
    // This overload also reports the failure through its out parameter, independently of
    // lastError.
    EXPECT_EQ(system.openFile(dir.file("missing.wav"), StreamFlags{}, returned), 0u);
    EXPECT_EQ(returned, ErrorCode::FileNotFound);
    // Between the failed open and the read of its error another thread (the fade timer's)
    // succeeds with a call of its own.
    std::thread([&] { EXPECT_TRUE(system.setAttributes(playing, kKeepFrequency, 50, 0)); }).join();
    EXPECT_EQ(system.lastError(), ErrorCode::FileNotFound);
    EXPECT_EQ(returned, ErrorCode::FileNotFound);
}

TEST(FileStream, AStreamShorterThanItsHeaderEndsAtItsRealEnd) {
    TempDir dir;
    const std::string path = makeTone(dir.file("t.wav"), ToneSpec{440, 1.0, 0.5, 44100, 2, {}});
    // Cut the data to half a second: the header still promises one second.
    std::string bytes;
    ASSERT_TRUE(noctiva::base::readWholeFile(path, bytes));
    // The sample payload starts 8 bytes after the "data" tag, past the 4-byte tag and its 4-byte
    // size field.
    const std::size_t data = bytes.find("data") + 8;
    // 22050 frames at 4 bytes each keeps half a second of the one-second tone.
    bytes.resize(data + 22050 * 4);
    noctiva::test::writeFile(path, bytes);

    AudioSystem system;
    initOffline(system);
    const ChannelId ch = system.openFile(path, StreamFlags{});
    ASSERT_NE(ch, 0u);
    ASSERT_TRUE(system.play(ch));
    // Rendering 1000 frames past the header's promised second makes sure the stop has been
    // reached.
    const auto out = renderFrames(system, 44100 + 1000);
    EXPECT_EQ(system.state(ch), ChannelState::Stopped);
    const auto end = system.endFrame(ch);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, 22050u);
    EXPECT_EQ(system.length(ch), 22050 * 4);
    EXPECT_GT(test::peak(out, 0, 21000, 22050), 0.4f);
    // Past frame 22050 no sample may rise above 1e-6; -1 means none was found.
    EXPECT_EQ(test::firstAbove(out, 1e-6f, 22050), -1);
}

TEST(FileStream, SeekLandsOnTheSample) {
    TempDir dir;
    for (const char* ext : {".wav", ".mp3", ".ogg", ".flac"}) {
        SCOPED_TRACE(ext);
        std::vector<std::string> codec;
        if (std::string(ext) == ".mp3") {
            codec = {"-c:a", "libmp3lame", "-b:a", "192k"};
        } else if (std::string(ext) == ".ogg") {
            codec = {"-c:a", "libvorbis"};
        }
        // A rising chirp makes every position's samples distinct.
        const std::string path = dir.file(std::string("chirp") + ext);
        // ffmpeg's lavfi source writes the chirp straight to the target format, with the codec
        // arguments spliced in before the output path.
        std::vector<std::string> argv = {
            "ffmpeg", "-nostdin", "-v",
            "error",  "-y",       "-f",
            "lavfi",  "-i",       "aevalsrc=0.5*sin(2*PI*(200+400*t)*t):s=44100:d=3",
            "-ac",    "2"};
        argv.insert(argv.end(), codec.begin(), codec.end());
        argv.push_back(path);
        ASSERT_EQ(noctiva::test::runProgram(argv), 0);

        AudioSystem system;
        const StreamFlags flags{SampleFormat::Float32, true};
        const ChannelId whole = system.openFile(path, flags);
        ASSERT_NE(whole, 0u);
        // The spare 8 × 4096 bytes give room if decoding yields more than the estimated length;
        // the vector is then shrunk to what was really read.
        std::vector<std::byte> all(static_cast<std::size_t>(system.length(whole)) + 8 * 4096);
        all.resize(static_cast<std::size_t>(system.readDecoded(whole, all)));
        const ChannelId ch = system.openFile(path, flags);
        // Float32 stereo takes 8 bytes per frame, so frame × 8 is the byte offset and 800 bytes is
        // 100 frames; the positions jump forward and backward, down to frame 3, so each seek is
        // tested from a different place.
        for (std::int64_t frame : {70001LL, 12345LL, 100000LL, 3LL}) {
            ASSERT_TRUE(system.setPosition(ch, frame * 8));
            std::vector<std::byte> got(800);
            ASSERT_EQ(system.readDecoded(ch, got), 800);
            EXPECT_EQ(std::memcmp(got.data(), all.data() + frame * 8, 800), 0) << frame;
        }
    }
}

}  // namespace
}  // namespace noctiva::audio
