/*
 * Builds small ASF and RIFF WAVE files byte by byte and checks what TWMAfile, TWAVfile and
 * ReadFileInfo make of them. utf16, object, asf and descriptor compose an ASF header: a header
 * object holding its total size and an object count, then file properties, stream properties and a
 * content description, plus any extra objects. Tests then patch single bytes to change the count.
 * WAV cases come from wavHeader or hand-written chunks read through MemorySource. Two tests
 * instead write real files with makeTone and read them from disk.
 */
#include <gtest/gtest.h>

#include "media/byte_source.hpp"
#include "media/file_info.hpp"
#include "media/id3v1.hpp"
#include "media/wav_file.hpp"
#include "media/wma_file.hpp"
#include "media_test_support.hpp"
#include "support/fixtures.hpp"

namespace noctiva::media {
namespace {

using testing::putLe;

// GUIDs as stored.
const std::string kHeaderGuid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C",
                              16);
const std::string kFilePropertiesGuid(
    "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);
const std::string kStreamPropertiesGuid(
    "\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65", 16);
const std::string kContentGuid("\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C",
                               16);
// Marks the object that carries the named descriptors built by descriptor().
const std::string kExtendedGuid("\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50",
                                16);

// Each UTF-16 code unit is written as two little-endian bytes, followed by a two-byte zero
// terminator. "Rock" thus takes 10 bytes, and every length taken from the result includes the
// terminator.
std::string utf16(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        putLe(out, c, 2);
    }
    putLe(out, 0, 2);
    return out;
}

// The stored size counts the 16-byte GUID and the 8-byte size field as well as the body, hence 24
// plus the body length.
std::string object(const std::string& guid, const std::string& body) {
    std::string out = guid;
    putLe(out, 24 + body.size(), 8);
    return out + body;
}

// The defaults give a valid file. Each test changes one field to probe one limit.
struct AsfLayout {
    std::uint32_t maxBitRate = 128000;
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint32_t bytesPerSecond = 16000;
    std::string extraObjects;
};

std::string asf(const AsfLayout& layout) {
    // The 76 zero bytes put the maximum bit rate at offset 100, after the 24-byte object header.
    std::string fileProps(76, '\0');
    putLe(fileProps, layout.maxBitRate, 4);  // at offset 100 of the object
    std::string streamProps(56, '\0');
    putLe(streamProps, layout.channels, 2);  // at offset 80 of the object
    putLe(streamProps, layout.sampleRate, 4);
    putLe(streamProps, layout.bytesPerSecond, 4);
    putLe(streamProps, 0, 8);
    std::string content;
    const std::string title = utf16(u"Заголовок");
    const std::string author = utf16(u"Author");
    const std::string description = utf16(u"  desc  ");
    // Five two-byte lengths come before the strings. The third and fifth are zero, so only title,
    // author and description follow.
    putLe(content, title.size(), 2);
    putLe(content, author.size(), 2);
    putLe(content, 0, 2);
    putLe(content, description.size(), 2);
    putLe(content, 0, 2);
    content += title + author + description;
    const std::string objects = object(kFilePropertiesGuid, fileProps) +
                                object(kStreamPropertiesGuid, streamProps) +
                                object(kContentGuid, content) + layout.extraObjects;
    std::string out = kHeaderGuid;
    // 30 bytes cover the GUID, the 8-byte size, the 4-byte count written next and the two bytes
    // after it.
    putLe(out, 30 + objects.size(), 8);
    // The count sits at byte 24 of the file, which tests patch directly.
    putLe(out, 4, 4);
    out += std::string("\x01\x02", 2);
    // The 5000 zero bytes after the header add to the file length, which the duration is computed
    // from.
    return out + objects + std::string(5000, '\0');
}

// The layout is name length, name, a type word, value length, then the value. Type 0 is a string,
// and 3 holds a DWORD here.
std::string descriptor(std::u16string_view name, std::uint16_t type, const std::string& value) {
    std::string out;
    const std::string n = utf16(name);
    putLe(out, n.size(), 2);
    out += n;
    putLe(out, type, 2);
    putLe(out, value.size(), 2);
    return out + value;
}

// ok receives the result of read() separately from valid(), since the two can differ.
TWMAfile readWma(const std::string& bytes, bool* ok = nullptr) {
    TWMAfile wma;
    MemorySource source(bytes);
    const bool read = wma.read(source);
    if (ok != nullptr) {
        *ok = read;
    }
    return wma;
}

// The DWORD track number is skipped, so track() stays 0 while the three string descriptors after
// it are still read. " wm/albumtitle " matches despite its spaces and lower case.
TEST(WmaFileTest, NonStringDescriptorIsSkippedAndLaterOnesRead) {
    std::string track;
    putLe(track, 5, 4);
    std::string body;
    putLe(body, 4, 2);
    body += descriptor(u"WM/TrackNumber", 3, track);  // a DWORD
    body += descriptor(u" wm/albumtitle ", 0, utf16(u"Альбом"));
    body += descriptor(u"WM/Genre", 0, utf16(u"Rock"));
    body += descriptor(u"WM/Year", 0, utf16(u"2003"));
    const std::string extended = object(kExtendedGuid, body);
    // The header counts four objects: make it five.
    AsfLayout layout;
    layout.extraObjects = extended;
    std::string bytes = asf(layout);
    // Byte 24 is the low byte of the object count, raising it from 4 to 5.
    bytes[24] = 5;

    bool ok = false;
    const auto wma = readWma(bytes, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(wma.valid());
    EXPECT_EQ(wma.title(), "Заголовок");
    EXPECT_EQ(wma.artist(), "Author");
    // The description "  desc  " comes back trimmed.
    EXPECT_EQ(wma.comment(), "desc");
    EXPECT_EQ(wma.album(), "Альбом");
    EXPECT_EQ(wma.genre(), "Rock");
    EXPECT_EQ(wma.year(), "2003");
    EXPECT_EQ(wma.track(), 0u);
    // 128000 bit/s is reported in kilobits as 128.
    EXPECT_EQ(wma.bitRate(), 128u);
    EXPECT_EQ(wma.sampleRate(), 44100u);
    EXPECT_STREQ(wma.channelName(), "Stereo");
    // The duration is the whole byte length in bits divided by the maximum bit rate.
    EXPECT_DOUBLE_EQ(wma.duration(), bytes.size() * 8.0 / 128000);
}

TEST(WmaFileTest, ValidityLimits) {
    const auto valid = [](void (*change)(AsfLayout&)) {
        AsfLayout layout;
        change(layout);
        return readWma(asf(layout)).valid();
    };
    EXPECT_TRUE(valid([](AsfLayout&) {}));
    // 320000 and 0 bit/s are both rejected, as are 6 channels, 7999 Hz and 40000 bytes per second.
    // 96000 Hz is still accepted.
    EXPECT_FALSE(valid([](AsfLayout& s) { s.maxBitRate = 320000; }));
    EXPECT_FALSE(valid([](AsfLayout& s) { s.maxBitRate = 0; }));
    EXPECT_FALSE(valid([](AsfLayout& s) { s.channels = 6; }));
    EXPECT_FALSE(valid([](AsfLayout& s) { s.sampleRate = 7999; }));
    EXPECT_TRUE(valid([](AsfLayout& s) { s.sampleRate = 96000; }));
    EXPECT_FALSE(valid([](AsfLayout& s) { s.bytesPerSecond = 40000; }));
    // Not ASF: read, not valid. Lying sizes and counts end the walk without reading outside.
    bool ok = false;
    // Bytes that are not ASF still read successfully but yield an invalid file.
    EXPECT_FALSE(readWma(std::string(100, 'x'), &ok).valid());
    EXPECT_TRUE(ok);
    std::string lying = asf({});
    // Setting the two count bytes to 0xFFFF keeps the file valid, because the walk stops at the
    // end of the header.
    lying[24] = '\xFF';
    lying[25] = '\xFF';
    EXPECT_TRUE(readWma(lying).valid());
    // Cut to 60 bytes, the file-properties object is incomplete, so the file is not valid.
    EXPECT_FALSE(readWma(asf({}).substr(0, 60)).valid());
}

TEST(WmaFileTest, EncodedFileInformation) {
    test::TempDir dir;
    const std::string path =
        test::makeTone(dir.file("a.wma"), {.seconds = 2,
                                           .codec = {"-c:a", "wmav2", "-b:a", "128k", "-metadata",
                                                     "title=Spot", "-metadata", "artist=Agency"}});
    TagRecord record;
    std::string description;
    ASSERT_TRUE(ReadFileInfo(path, record, description));
    EXPECT_EQ(record.titleText(), "Spot");
    EXPECT_EQ(record.artistText(), "Agency");
    // The description starts with the channel name padded by three spaces, then has the bit rate
    // and sample rate.
    EXPECT_EQ(description.substr(0, 9), "Stereo   ");
    EXPECT_NE(description.find("kbit   44100Hz"), std::string::npos) << description;
    EXPECT_EQ(displayNameOf(path, true, record), "Agency - Spot");
}

// Writes a 44-byte PCM header followed by 1000 zero data bytes. The byte rate is rate × channels ×
// bits / 8, so stereo 16-bit at 44100 Hz gives 176400.
std::string wavHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    std::string h = "RIFF";
    putLe(h, 36 + 1000, 4);
    h += "WAVEfmt ";
    putLe(h, 16, 4);
    putLe(h, 1, 2);
    putLe(h, channels, 2);
    putLe(h, rate, 4);
    putLe(h, rate * channels * bits / 8, 4);
    putLe(h, channels * bits / 8, 2);
    putLe(h, bits, 2);
    h += "data";
    putLe(h, 1000, 4);
    return h + std::string(1000, '\0');
}

TEST(WavFileTest, DescriptionsAndTheSixChannelFile) {
    test::TempDir dir;
    struct Case {
        std::string bytes;
        std::string description;
    };
    const Case cases[] = {
        {wavHeader(2, 44100, 16), "Stereo   44100Hz   176400 BytesPerSec"},
        {wavHeader(1, 22050, 8), "Mono   22050Hz   22050 BytesPerSec"},
        {wavHeader(6, 48000, 16), "Unknown   0Hz   0 BytesPerSec"},
        {std::string(30, 'x'), "Unknown   0Hz   0 BytesPerSec"},
    };
    for (const auto& c : cases) {
        testing::writeBytes(dir.file("a.wav"), c.bytes);
        TagRecord record;
        std::string description;
        // A WAV without a tag makes ReadFileInfo return false, but the description is still filled
        // in.
        EXPECT_FALSE(ReadFileInfo(dir.file("a.wav"), record, description));
        EXPECT_EQ(description, c.description);
    }
    TWAVfile wav;
    testing::writeBytes(dir.file("a.wav"), wavHeader(2, 44100, 16));
    ASSERT_TRUE(wav.read(dir.file("a.wav")));
    EXPECT_TRUE(wav.valid());
    EXPECT_EQ(wav.headerSize(), 44);
    EXPECT_EQ(wav.dataSize(), 1000u);
    EXPECT_EQ(wav.bitsPerSample(), 16);
}

// Sizes in the header that are zero or all ones are replaced by the bytes actually present: 44 +
// 1000 = 1044. A claim of 4000 data bytes with only 1000 present limits the data to 1000, while
// fileSize still follows the RIFF size: 36 + 4000 + 8 = 4044. Trailing tag bytes are not counted
// as data.
TEST(WavFileTest, SizesThatCannotTellAreTakenFromTheFile) {
    struct Case {
        const char* name;
        std::uint32_t riffSize, dataSize;
        std::size_t present;  // data bytes really in the file
        std::uint32_t expectedData;
        std::uint64_t expectedFile;
    };
    const Case cases[] = {
        {"piped, zero sizes", 0, 0, 1000, 1000, 1044},
        {"piped, all ones", 0xFFFFFFFFu, 0xFFFFFFFFu, 1000, 1000, 1044},
        {"cut short", 36 + 4000, 4000, 1000, 1000, 4044},
        {"followed by a tag", 36 + 1000, 1000, 1128, 1000, 1044},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string h = "RIFF";
        putLe(h, c.riffSize, 4);
        // The 32 bytes are "WAVE", the 24-byte format chunk and the "data" tag, leaving the data
        // size field to be written per case.
        h += wavHeader(2, 44100, 16).substr(8, 32);  // "WAVE", the format chunk, "data"
        putLe(h, c.dataSize, 4);
        h += std::string(c.present, '\0');
        TWAVfile wav;
        MemorySource source(h);
        ASSERT_TRUE(wav.read(source));
        ASSERT_TRUE(wav.valid());
        EXPECT_EQ(wav.dataSize(), c.expectedData);
        EXPECT_EQ(wav.fileSize(), c.expectedFile);
        EXPECT_EQ(wav.headerSize(), 44);
    }
}

TEST(WavFileTest, FactChunkAndTagAtTheEnd) {
    // fmt chunk of 18 bytes followed by a fact chunk with the sample count.
    std::string h = "RIFF";
    putLe(h, 200, 4);
    h += "WAVEfmt ";
    // An 18-byte format chunk: format 0x11, mono, 8000 Hz, 4055 bytes/s, block 256, 4 bits, and a
    // zero extra-size word.
    putLe(h, 18, 4);
    putLe(h, 0x11, 2);
    putLe(h, 1, 2);
    putLe(h, 8000, 4);
    putLe(h, 4055, 4);
    putLe(h, 256, 2);
    putLe(h, 4, 2);
    putLe(h, 0, 2);
    h += "fact";
    putLe(h, 4, 4);
    putLe(h, 12345, 4);
    h += std::string(200, '\0');
    TWAVfile wav;
    MemorySource source(h);
    ASSERT_TRUE(wav.read(source));
    ASSERT_TRUE(wav.valid());
    // No data chunk is written, so the data size comes from the sample count in the fact chunk.
    EXPECT_EQ(wav.dataSize(), 12345u);
    EXPECT_EQ(wav.headerSize(), 58);

    // A tag written to a WAV file is read back with the header still valid.
    test::TempDir dir;
    const std::string path = test::makeTone(dir.file("t.wav"), {.seconds = 0.2, .codec = {}});
    TagRecord record;
    // The record gets the "TAG" marker and a title before being written. Afterwards ReadFileInfo
    // returns true and the header description is unchanged.
    record.setMarker("TAG");
    TagRecord::setField(record.title, 30, "Jingle");
    testing::RecordingMessages messages;
    ASSERT_TRUE(WriteListTag(path, record, 255, messages));
    std::string description;
    ASSERT_TRUE(ReadFileInfo(path, record, description));
    EXPECT_EQ(record.titleText(), "Jingle");
    EXPECT_EQ(description, "Stereo   44100Hz   176400 BytesPerSec");
}

}  // namespace
}  // namespace noctiva::media
