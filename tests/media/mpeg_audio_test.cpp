/*
 * Checks TMPEGaudio against synthetic byte streams that are read from memory, and against encoded
 * files written to a temporary directory. frames() lays out evenly spaced copies of one four-byte
 * header, and readBytes() runs the reader on them and keeps the parsed object beside its result.
 * The tests cover finding the first frame, rejecting invalid or unconfirmed headers, taking the
 * average rate from a Xing or VBRI block, ignoring counts that do not fit the file, and the text
 * that ReadFileInfo builds.
 */
#include <gtest/gtest.h>

#include "media/byte_source.hpp"
#include "media/file_info.hpp"
#include "media/mpeg_audio.hpp"
#include "media_test_support.hpp"
#include "support/fixtures.hpp"

namespace noctiva::media {
namespace {

using testing::id3v2Header;
using testing::putBe32;

// MPEG 1 Layer III, 128 kbit/s, 44100 Hz, joint stereo, no padding: 417-byte frames.
const std::string kJointStereo128("\xFF\xFB\x90\x64", 4);
// 144 * 128000 / 44100 is 417.95, and an unpadded frame drops the fraction.
constexpr std::size_t kFrame128 = 417;

// Each frame is zero bytes except for its leading header, so 20 frames of 417 bytes make 8340
// bytes.
std::string frames(const std::string& header, std::size_t frameLength, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string frame(frameLength, '\0');
        frame.replace(0, 4, header);
        out += frame;
    }
    return out;
}

struct Read {
    TMPEGaudio mpeg;
    bool ok = false;
};

// Reads from memory through MemorySource, so no file is needed.
Read readBytes(const std::string& bytes) {
    Read r;
    MemorySource source(bytes);
    r.ok = r.mpeg.read(source);
    return r;
}

TEST(MpegAudioTest, FirstFrameAfterTheId3v2Tag) {
    const std::string bytes =
        id3v2Header(990) + std::string(990, 'x') + frames(kJointStereo128, kFrame128, 20);
    const auto r = readBytes(bytes);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.mpeg.frame().found);
    // The position counts from the end of the tag: the frame that starts right after 10 + 990
    // bytes of tag reports 0.
    EXPECT_EQ(r.mpeg.frame().position, 0);
    EXPECT_EQ(r.mpeg.frame().size, kFrame128);
    EXPECT_STREQ(r.mpeg.channelModeName(), "Joint Stereo");
    EXPECT_EQ(r.mpeg.bitRate(), 128);
    EXPECT_EQ(r.mpeg.sampleRate(), 44100u);
    EXPECT_FALSE(r.mpeg.vbr().found);
}

TEST(MpegAudioTest, FrameBeyondTheFirstBlockIsFoundInTheMiddle) {
    // 2000 bytes of junk: the first block's 1730 positions see no header.
    const std::string bytes = std::string(2000, '\0') + frames(kJointStereo128, kFrame128, 20);
    const auto r = readBytes(bytes);
    ASSERT_TRUE(r.mpeg.frame().found);
    // The middle block starts at 5170, 251 bytes into the eighth frame.
    EXPECT_EQ(r.mpeg.frame().position, 166);
    EXPECT_EQ(r.mpeg.bitRate(), 128);

    // A file too short to fill the first block is not searched again.
    const auto shortFile =
        readBytes(std::string(2000, '\0') + frames(kJointStereo128, kFrame128, 3));
    // 2000 + 3 * 417 = 3251 bytes.
    EXPECT_FALSE(shortFile.mpeg.frame().found);
    EXPECT_STREQ(shortFile.mpeg.channelModeName(), "Unknown");
}

TEST(MpegAudioTest, HeaderRules) {
    struct Case {
        const char* what;
        std::string header;
        std::size_t length;
        bool found;
    };
    const Case cases[] = {
        {"free format", std::string("\xFF\xFB\x00\x64", 4), 417, false},
        {"bit rate index 15", std::string("\xFF\xFB\xF0\x64", 4), 417, false},
        {"reserved version", std::string("\xFF\xEB\x90\x64", 4), 417, false},
        {"reserved sample rate", std::string("\xFF\xFB\x9C\x64", 4), 417, false},
        {"emphasis 2", std::string("\xFF\xFB\x90\x66", 4), 417, false},
        {"unconfirmed (wrong spacing)", kJointStereo128, 400, false},
        // MPEG 2 Layer III 64 kbit/s 22050 Hz mono: 72 * 64000 / 22050 = 208.
        {"MPEG 2 mono", std::string("\xFF\xF3\x80\xC4", 4), 208, true},
        // MPEG 1 Layer II 192 kbit/s 48000 Hz stereo, padded: 144 * 192000 / 48000 + 1 = 577.
        {"Layer II padded", std::string("\xFF\xFD\xA6\x04", 4), 577, true},
    };
    for (const auto& c : cases) {
        // Twelve frames followed by 200 zero bytes; the size is checked only where a frame is
        // expected.
        const auto r = readBytes(frames(c.header, c.length, 12) + std::string(200, '\0'));
        EXPECT_EQ(r.mpeg.frame().found, c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(r.mpeg.frame().size, c.length) << c.what;
        }
    }
    EXPECT_STREQ(
        readBytes(frames(std::string("\xFF\xF3\x80\xC4", 4), 208, 12) + std::string(200, '\0'))
            .mpeg.channelModeName(),
        "Mono");
}

TEST(MpegAudioTest, XingAndVbriGiveTheAverageBitRate) {
    // 1000 frames of 209 bytes on average: 209 * 44100 / 144 / 1000 = 64.0. The files are about
    // as long as their headers say.
    std::string xing = frames(kJointStereo128, kFrame128, 500) + std::string(200, '\0');
    xing.replace(36, 4, "Xing");
    putBe32(xing, 36 + 8, 1000);
    putBe32(xing, 36 + 12, 209000);
    xing.replace(36 + 120, 8, "LAME3.10");
    const auto x = readBytes(xing);
    ASSERT_TRUE(x.mpeg.vbr().found);
    EXPECT_EQ(x.mpeg.vbr().vendor, "LAME3.10");
    EXPECT_EQ(x.mpeg.bitRate(), 64);

    // 960 * 417 + 200 = 400520 bytes, close to the declared 400000; the rate 61.25 is truncated to
    // 61.
    std::string vbri = frames(kJointStereo128, kFrame128, 960) + std::string(200, '\0');
    vbri.replace(36, 4, "VBRI");
    putBe32(vbri, 36 + 10, 400000);  // bytes
    putBe32(vbri, 36 + 14, 2000);    // frames: 200 * 44100 / 144 / 1000 = 61.25
    const auto v = readBytes(vbri);
    ASSERT_TRUE(v.mpeg.vbr().found);
    EXPECT_EQ(v.mpeg.bitRate(), 61);

    // A VBRI header anywhere else is not one; zero frames falls back to the table.
    std::string elsewhere = vbri;
    elsewhere.replace(36, 4, "XXXX");
    elsewhere.replace(40, 4, "VBRI");
    // 128 is the first frame's own rate.
    EXPECT_EQ(readBytes(elsewhere).mpeg.bitRate(), 128);
    std::string zero = xing;
    putBe32(zero, 36 + 8, 0);
    EXPECT_EQ(readBytes(zero).mpeg.bitRate(), 128);
}

// The file holds about 208700 bytes. 100000 frames sharing 209000 bytes leave 2.09 bytes per
// frame, about 0.64 kbit/s, which no frame can have.
TEST(MpegAudioTest, CountsThatDisagreeGrosslyWithTheFileGiveTheFramesRate) {
    struct Case {
        const char* what;
        std::uint32_t frames;
        std::uint32_t bytes;
    };
    const Case cases[] = {
        {"frame count corrupt", 0x7FFFFFF0u, 209000},
        {"byte count corrupt", 1000, 0xFFFFFFF0u},
        {"byte count of another file", 1000, 20900000},
        {"average below any frame's rate", 100000, 209000},
    };
    for (const auto& c : cases) {
        std::string xing = frames(kJointStereo128, kFrame128, 500) + std::string(200, '\0');
        xing.replace(36, 4, "Xing");
        putBe32(xing, 36 + 8, c.frames);
        putBe32(xing, 36 + 12, c.bytes);
        const auto x = readBytes(xing);
        ASSERT_TRUE(x.mpeg.vbr().found) << c.what;
        EXPECT_EQ(x.mpeg.bitRate(), 128) << c.what;
    }
}

TEST(MpegAudioTest, TooShortOrTruncatedFilesStayReset) {
    // 420 bytes hold the first 417-byte frame but only three bytes of the next header, so nothing
    // confirms the first frame.
    for (std::size_t size : {0u, 9u, 127u, 420u}) {
        const std::string bytes = frames(kJointStereo128, kFrame128, 2).substr(0, size);
        const auto r = readBytes(bytes);
        EXPECT_FALSE(r.mpeg.frame().found) << size;
        EXPECT_EQ(r.mpeg.bitRate(), 0) << size;
        EXPECT_EQ(r.mpeg.sampleRate(), 0u) << size;
    }
}

TEST(MpegAudioTest, DescriptionOfAnEncodedFile) {
    test::TempDir dir;
    testing::writeBytes(dir.file("js.mp3"), frames(kJointStereo128, kFrame128, 20));
    TagRecord record;
    std::string description;
    // ReadFileInfo still fills the description for this file, even though it returns false.
    EXPECT_FALSE(ReadFileInfo(dir.file("js.mp3"), record, description));
    EXPECT_EQ(description, "Joint Stereo   128kbit   44100Hz");

    // The encoder's first frame (its "Info" frame) is marked stereo.
    const std::string cbr = test::makeTone(
        dir.file("cbr.mp3"), {.seconds = 2, .codec = {"-c:a", "libmp3lame", "-b:a", "128k"}});
    EXPECT_FALSE(ReadFileInfo(cbr, record, description));
    EXPECT_EQ(description, "Stereo   128kbit   44100Hz");

    // A VBR file carries a Xing header: its average differs from the first frame's rate.
    const std::string vbr = test::makeTone(
        dir.file("vbr.mp3"), {.seconds = 4, .codec = {"-c:a", "libmp3lame", "-q:a", "9"}});
    // This overload reads from a path instead of from a ByteSource.
    TMPEGaudio mpeg;
    ASSERT_TRUE(mpeg.read(vbr));
    ASSERT_TRUE(mpeg.vbr().found);
    EXPECT_EQ(std::string(mpeg.vbr().id.data(), 4), "Xing");
    EXPECT_GT(mpeg.bitRate(), 20);
    // The bounds only require an average below the fixed 128 kbit/s and above a floor, so they do
    // not depend on the exact output of the encoder.
    EXPECT_LT(mpeg.bitRate(), 128);
}

}  // namespace
}  // namespace noctiva::media
