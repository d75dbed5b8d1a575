/*
 * Tests the ID3v1 block kept in the last 128 bytes of a file, the genre name table and its lookup,
 * and the ID3v2 size read from a file's start. Each test writes files into a temporary folder with
 * the shared helpers. It then reads them back byte for byte or through ReadListTag. WriteListTag
 * reports through a RecordingMessages object, which records what was shown and asked. The tests
 * build it to answer no or yes to the read-only question.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "media/genre_names.hpp"
#include "media/id3v1.hpp"
#include "media/id3v2.hpp"
#include "media_test_support.hpp"
#include "support/fixtures.hpp"

namespace noctiva::media {
namespace {

using testing::id3v1Block;
using testing::id3v2Header;
using testing::readBytes;
using testing::RecordingMessages;
using testing::writeBytes;

// The table keeps its rows as shipped, spellings included, so "Christian Rock" is not found; the
// lookup ignores letter case, as "hip-hop" and "SYNTHPOP" show.
TEST(GenreNamesTest, HoldsTheShippedListWithItsOddRows) {
    ASSERT_EQ(GenreNames.size(), 148u);
    EXPECT_EQ(GenreNames[0], "Blues");
    EXPECT_EQ(GenreNames[14], "R&B");
    EXPECT_EQ(GenreNames[136], "Christian Gangs");
    EXPECT_EQ(GenreNames[140], "Contemporary Ch?");
    EXPECT_EQ(GenreNames[141], "Cristian Rock");
    EXPECT_EQ(GenreNames[147], "Synthpop");
    EXPECT_EQ(genreIndexOf("hip-hop"), 7);
    EXPECT_EQ(genreIndexOf("SYNTHPOP"), 147);
    EXPECT_FALSE(genreIndexOf("Christian Rock").has_value());
}

TEST(ReadListTagTest, ReadsTheBlockAtTheEnd) {
    test::TempDir dir;
    const std::string path = dir.file("a.mp3");
    // CP1251 "Привет" as the title.
    writeBytes(path, std::string(500, '\x55') + id3v1Block("\xCF\xF0\xE8\xE2\xE5\xF2", "Artist  ",
                                                           "Album", "1999", "advert", 17));
    TagRecord record;
    ASSERT_TRUE(ReadListTag(path, record));
    EXPECT_TRUE(record.hasTagMarker());
    EXPECT_EQ(record.titleText(), "Привет");
    EXPECT_EQ(record.artistText(), "Artist");
    EXPECT_EQ(record.albumText(), "Album");
    EXPECT_EQ(record.yearText(), "1999");
    EXPECT_EQ(record.commentText(), "advert");
    EXPECT_EQ(record.genreText(), "Rock");
}

TEST(ReadListTagTest, SizeAndGenreEdges) {
    test::TempDir dir;
    struct Case {
        std::string bytes;
        bool found;
        std::string genre;
    };
    // A file of exactly 128 bytes can hold the block but one of 127 cannot; genre bytes 148, 254
    // and 255 lie past the 148 names and read as an empty genre; 300 bytes without the marker hold
    // no tag.
    const Case cases[] = {
        {id3v1Block("T", "A", "", "", "", 147), true, "Synthpop"},     // exactly 128 bytes
        {id3v1Block("T", "A", "", "", "", 147).substr(1), false, ""},  // 127 bytes
        {"x" + id3v1Block("T", "A", "", "", "", 148), true, ""},
        {"x" + id3v1Block("T", "A", "", "", "", 254), true, ""},
        {"x" + id3v1Block("T", "A", "", "", "", 255), true, ""},
        {std::string(300, 'x'), false, ""},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("f.mp3");
        writeBytes(path, c.bytes);
        TagRecord record;
        // The title is set before the call, so a failed read must be seen to clear the record
        // rather than leave earlier contents.
        record.title[0] = 'Z';
        EXPECT_EQ(ReadListTag(path, record), c.found) << c.bytes.size();
        EXPECT_EQ(record.genreText(), c.genre);
        if (!c.found) {
            EXPECT_EQ(record.title[0], '\0');
        }
    }
    TagRecord record;
    EXPECT_FALSE(ReadListTag(dir.file("missing.mp3"), record));
}

TEST(Id3PresenceTest, FalseResultWhenTheLastBlockCannotBeRead) {
    test::TempDir dir;
    writeBytes(dir.file("short"), std::string(127, 'x'));
    writeBytes(dir.file("tagged"), id3v1Block("", "", "", "", "", 0));
    writeBytes(dir.file("plain"), std::string(200, 'x'));
    // No value when the last 128 bytes cannot be read (127-byte or missing file); otherwise true
    // or false for whether the block is there.
    EXPECT_FALSE(hasId3v1(dir.file("short")).has_value());
    EXPECT_FALSE(hasId3v1(dir.file("missing")).has_value());
    EXPECT_EQ(hasId3v1(dir.file("tagged")), true);
    EXPECT_EQ(hasId3v1(dir.file("plain")), false);
}

TEST(Id3v2SizeTest, HeaderFooterAndImpossibleSizes) {
    test::TempDir dir;
    struct Case {
        std::string bytes;
        std::optional<std::uint32_t> size;
    };
    // A 100-byte body plus the 10-byte header gives 110, and flag 0x10 adds a 10-byte footer for
    // 120. A size past the file's end or a file without a header gives 0. A file too short to hold
    // a header gives no value.
    const Case cases[] = {
        {id3v2Header(100) + std::string(200, 'x'), 110u},
        {id3v2Header(100, 0x10) + std::string(200, 'x'), 120u},
        {id3v2Header(0x0FFFFFFF) + std::string(200, 'x'), 0u},  // larger than the file
        {std::string(50, 'x'), 0u},
        {"ID3\x03", std::nullopt},
    };
    for (const auto& c : cases) {
        writeBytes(dir.file("f"), c.bytes);
        EXPECT_EQ(id3v2Size(dir.file("f")), c.size) << c.bytes.size();
    }
    // The size bytes are taken whole, even with the high bit set.
    std::string h = id3v2Header(0);
    // Byte 9 is the last size byte; 0x80 there counts as 128, so the result is 128 + 10 = 138.
    h[9] = '\x80';
    writeBytes(dir.file("f"), h + std::string(200, 'x'));
    EXPECT_EQ(id3v2Size(dir.file("f")), 138u);
}

class WriteListTagTest : public ::testing::Test {
  protected:
    // The 4000 bytes follow i × 7 cut to a char, so any shift or change in the audio part fails
    // the byte comparison.
    std::string audio() const {
        std::string bytes;
        for (int i = 0; i < 4000; ++i) {
            bytes.push_back(static_cast<char>(i * 7));
        }
        return bytes;
    }
    // Builds a record with the TAG marker, the four 30-byte text fields and the 4-byte year. An
    // empty argument gives a zero-led field, which the writer treats as keeping the file's value.
    static TagRecord record(std::string_view title, std::string_view artist, std::string_view album,
                            std::string_view year, std::string_view comment) {
        TagRecord r;
        r.setMarker("TAG");
        TagRecord::setField(r.title, 30, title);
        TagRecord::setField(r.artist, 30, artist);
        TagRecord::setField(r.album, 30, album);
        TagRecord::setField(r.year, 4, year);
        TagRecord::setField(r.comment, 30, comment);
        return r;
    }
    test::TempDir dir;
    RecordingMessages messages;
};

TEST_F(WriteListTagTest, UpdateKeepsZeroLedFieldsAndTheGenreRule) {
    const std::string path = dir.file("a.mp3");
    struct Case {
        std::uint8_t genre;
        std::uint8_t stored;
    };
    // Genre 254 and the out-of-table 148 keep the stored 17; 255 (no genre) and in-table values
    // are stored as given.
    for (const Case c :
         {Case{254, 17}, Case{148, 17}, Case{255, 255}, Case{147, 147}, Case{0, 0}}) {
        writeBytes(path,
                   audio() + id3v1Block("Old title", "Old artist", "Old album", "1990", "old", 17));
        // Album and year zero-led: the file keeps them.
        ASSERT_TRUE(
            WriteListTag(path, record("New title", "Новый", "", "", "реклама"), c.genre, messages));
        const std::string bytes = readBytes(path);
        ASSERT_EQ(bytes.size(), audio().size() + 128);
        EXPECT_EQ(bytes.substr(0, audio().size()), audio());
        EXPECT_EQ(static_cast<std::uint8_t>(bytes.back()), c.stored) << int(c.genre);
        TagRecord read;
        ASSERT_TRUE(ReadListTag(path, read));
        EXPECT_EQ(read.titleText(), "New title");
        EXPECT_EQ(read.artistText(), "Новый");
        EXPECT_EQ(read.albumText(), "Old album");
        EXPECT_EQ(read.yearText(), "1990");
        EXPECT_EQ(read.commentText(), "реклама");
        // Stored in CP1251.
        EXPECT_EQ(bytes.substr(audio().size() + 33, 5), "\xCD\xEE\xE2\xFB\xE9");
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WriteListTagTest, AddAndRemoveChangeTheSizeBy128AndKeepTheAudio) {
    const std::string path = dir.file("a.wav");
    writeBytes(path, audio());
    ASSERT_TRUE(
        WriteListTag(path, record("Jingle", "Station", "", "2024", "jingle"), 12, messages));
    std::string bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), audio().size() + 128);
    EXPECT_EQ(bytes.substr(0, audio().size()), audio());
    EXPECT_EQ(static_cast<std::uint8_t>(bytes.back()), 12);
    TagRecord read;
    ASSERT_TRUE(ReadListTag(path, read));
    EXPECT_EQ(read.titleText(), "Jingle");
    EXPECT_EQ(read.genreText(), "Other");

    // Removing: any marker other than "TAG".
    TagRecord remove;
    // Any marker other than TAG makes the writer strip the block, so the file returns to exactly
    // its audio bytes.
    remove.setMarker("000");
    ASSERT_TRUE(WriteListTag(path, remove, 255, messages));
    EXPECT_EQ(readBytes(path), audio());
    // Nothing to remove: nothing is written.
    ASSERT_TRUE(WriteListTag(path, remove, 255, messages));
    EXPECT_EQ(readBytes(path), audio());

    // Adding with the "keep" genre stores "no genre": there is no stored byte to keep.
    ASSERT_TRUE(WriteListTag(path, record("T", "A", "", "", ""), 254, messages));
    EXPECT_EQ(static_cast<std::uint8_t>(readBytes(path).back()), 255);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WriteListTagTest, MissingAndReadOnlyFiles) {
    EXPECT_FALSE(WriteListTag(dir.file("missing.mp3"), record("T", "", "", "", ""), 1, messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    // A missing file shows one error under the editor's caption and returns false without writing.
    EXPECT_EQ(messages.shown[0], "Ошибка: файл не найден!");
    EXPECT_EQ(messages.captions[0], "Vault tag editor");

    const std::string path = dir.file("ro.mp3");
    writeBytes(path, audio());
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Answering no to the read-only question leaves the file unchanged. Answering yes makes it
    // writable, adds the 128-byte block and leaves the owner write bit set.
    RecordingMessages no(false);
    EXPECT_FALSE(WriteListTag(path, record("T", "", "", "", ""), 1, no));
    ASSERT_EQ(no.asked.size(), 1u);
    EXPECT_EQ(no.asked[0], "Установлен атрибут \"только чтение\". Снять его?");
    EXPECT_EQ(readBytes(path), audio());

    RecordingMessages yes(true);
    EXPECT_TRUE(WriteListTag(path, record("T", "", "", "", ""), 1, yes));
    EXPECT_EQ(readBytes(path).size(), audio().size() + 128);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
}

}  // namespace
}  // namespace noctiva::media
