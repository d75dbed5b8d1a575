/*
 * Checks the small media helpers by calling free functions with literal inputs or with files
 * written into a temporary directory. The helpers cover time text, titles built from tags or file
 * names, the display name chosen for a file, fixed-width tag fields, audio extensions, bit flags,
 * executable versions and preset listing. Each test builds its own inputs, so no state passes
 * between tests.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "base/version.hpp"
#include "media/audio_extensions.hpp"
#include "media/file_info.hpp"
#include "media/file_version.hpp"
#include "media/preset_names.hpp"
#include "media/style_bits.hpp"
#include "media/tag_record.hpp"
#include "media/time_format.hpp"
#include "media/titles.hpp"
#include "media_test_support.hpp"
#include "support/fixtures.hpp"

namespace noctiva::media {
namespace {

TEST(TimeFormatTest, ThreeFormats) {
    struct Case {
        std::uint32_t ms;
        const char* duration;
        const char* position;
        const char* total;
    };
    const Case cases[] = {
        {0, "??:??", "00:00.0", "0:00:00"},
        {1, "00:00", "00:00.0", "0:00:00"},
        {59999, "00:59", "00:59.9", "0:00:59"},
        {6000000, "100:00", "100:00.0", "1:40:00"},
        {7425000, "123:45", "123:45.0", "2:03:45"},
        {4294967295u, "71582:47", "71582:47.2", "1193:02:47"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDuration(c.ms), c.duration) << c.ms;
        EXPECT_EQ(FormatPosition(c.ms), c.position) << c.ms;
        EXPECT_EQ(FormatLongDuration(c.ms), c.total) << c.ms;
    }
}

TEST(TitlesTest, ComposeAndFileTitle) {
    // Both parts lose leading and trailing spaces and tabs. " - " joins them only when both are
    // non-empty, and a part that is blank after trimming is dropped.
    EXPECT_EQ(ComposeTitle(" Artist ", "\tTitle "), "Artist - Title");
    EXPECT_EQ(ComposeTitle("", "Title"), "Title");
    EXPECT_EQ(ComposeTitle("Artist", "  "), "Artist");
    EXPECT_EQ(ComposeTitle(" ", ""), "");
    // Only the folder part and the last extension are removed, so a name with no dot comes back
    // whole.
    EXPECT_EQ(FileTitle("/music/song.mp3"), "song");
    // A backslash also counts as a folder separator, and non-ASCII UTF-8 letters pass through
    // unchanged. Only ".mp3" is cut, and the inner ".new" stays.
    EXPECT_EQ(FileTitle("C:\\MUSIC\\Песня.new.mp3"), "Песня.new");
    EXPECT_EQ(FileTitle("line.in"), "line");
    EXPECT_EQ(FileTitle("/music/README"), "README");
    EXPECT_EQ(FileTitle("/cd/Track01.cda"), "Track01");
}

// Tag text is used only for audio extensions, as the tagged "notes.txt" still shows its file name.
// A tag whose title and artist are blank, a file with no tag, an empty file and a missing file all
// fall back to FileTitle.
TEST(TitlesTest, DisplayNameRule) {
    test::TempDir dir;
    struct Case {
        const char* file;
        std::string bytes;
        std::string name;
    };
    // The 300 filler bytes put the ID3v1 block at the end of a non-empty file, as in a real
    // recording.
    const std::string audio(300, '\x11');
    const Case cases[] = {
        {"both.mp3", audio + testing::id3v1Block("Title", "Artist", "", "", "", 0),
         "Artist - Title"},
        {"blank.mp3", audio + testing::id3v1Block("   ", "", "Album", "", "", 0), "blank"},
        {"artist.mp3", audio + testing::id3v1Block("", "Artist", "", "", "", 0), "Artist"},
        {"title.wav", audio + testing::id3v1Block("Title", "", "", "", "", 0), "Title"},
        {"none.mp3", audio, "none"},
        {"Track01.cda", "", "Track01"},
        {"notes.txt", audio + testing::id3v1Block("Title", "Artist", "", "", "", 0), "notes"},
    };
    for (const auto& c : cases) {
        testing::writeBytes(dir.file(c.file), c.bytes);
        EXPECT_EQ(DisplayName(dir.file(c.file)), c.name) << c.file;
    }
    EXPECT_EQ(DisplayName(dir.file("missing.mp3")), "missing");
    EXPECT_EQ(DisplayName("line.in"), "line");
}

TEST(TagRecordTest, FieldsTextsAndCopy) {
    TagRecord record;
    EXPECT_TRUE(TagRecord::setField(record.title, 30, "Привет"));
    // The Cyrillic title fits the code page, so it is stored one byte per letter in six bytes, and
    // titleText converts it back.
    EXPECT_EQ(std::string(record.title, 6), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(record.titleText(), "Привет");
    // Cut to the width; a text outside CP1251 is kept as UTF-8, cut on a character boundary.
    EXPECT_FALSE(TagRecord::setField(record.year, 4, "12345"));
    EXPECT_EQ(record.yearText(), "1234");
    // The text has 21 ASCII bytes plus three CJK characters of three UTF-8 bytes each, 30 bytes in
    // all, which exactly fills the field. With 22 'a' the total is 31 bytes, so the whole last
    // character is dropped, leaving 28 bytes, and setField returns false.
    EXPECT_TRUE(TagRecord::setField(record.artist, 30, std::string(21, 'a') + "日本語"));
    EXPECT_EQ(record.artistText(), std::string(21, 'a') + "日本語");
    EXPECT_FALSE(TagRecord::setField(record.artist, 30, std::string(22, 'a') + "日本語"));
    EXPECT_EQ(record.artistText(), std::string(22, 'a') + "日本");
    // genreLength holds the stored byte count, 4 for "Rock".
    EXPECT_TRUE(record.setGenreName("Rock"));
    EXPECT_EQ(record.genreLength, 4);
    EXPECT_EQ(record.genreText(), "Rock");

    char field[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    // At most the width of 4 bytes is written, so the two 'x' beyond it survive. The shorter "ab"
    // adds no padding, and positions 2 and 3 keep "cd".
    CopyToField("abcdefgh", field, 4);
    EXPECT_EQ(std::string(field, 6), "abcdxx");
    CopyToField("ab", field, 4);
    EXPECT_EQ(std::string(field, 6), "abcdxx");
}

TEST(SmallHelpersTest, ExtensionsBitsVersion) {
    for (const char* ext :
         {".mp3", ".WAV", ".cda", ".Wma", ".ogg", ".FLAC", ".opus", ".m4a", ".aac", ".oga"}) {
        // The match ignores letter case but needs the leading dot, as "mp3" without it is rejected
        // below.
        EXPECT_TRUE(IsAudioExtension(ext)) << ext;
    }
    // The five the player always knew keep their places at the front.
    EXPECT_EQ(AudioExtensions[0], ".mp3");
    EXPECT_EQ(AudioExtensions[4], ".ogg");
    for (const char* ext : {"mp3", ".fla", ".m3u", ".m3u8", "", ".in", ".mp4"}) {
        EXPECT_FALSE(IsAudioExtension(ext)) << ext;
    }
    std::uint32_t style = 0;
    SetBit(style, 1);
    SetBit(style, 4);
    SetBit(style, 40);
    // Bit 40 lies outside 32 bits and changes nothing: bits 1 and 4 give 2 + 16 = 0x12.
    EXPECT_EQ(style, 0x12u);
    EXPECT_TRUE(TestBit(style, 1));
    EXPECT_FALSE(TestBit(style, 2));
    EXPECT_TRUE(TestBit(style, 4));
    EXPECT_FALSE(TestBit(style, -1));
    // The running test binary reports the program's version text. Another executable and a missing
    // path both give an empty string.
    EXPECT_EQ(GetFileVersion("/proc/self/exe"), base::kVersionText);
    EXPECT_EQ(GetFileVersion("/bin/sh"), "");
    EXPECT_EQ(GetFileVersion("/no/such/file"), "");
}

TEST(SmallHelpersTest, PresetNamesIgnoreCaseAndAreSorted) {
    test::TempDir dir;
    // The extension is matched without regard to case and must follow a dot. The file named just
    // "eqp" and "x.eqpx" do not count, and neither does the folder made next.
    for (const char* name : {"rock.eqp", "Jazz.EQP", "ambient.Eqp", "notes.txt", "eqp", "x.eqpx"}) {
        testing::writeBytes(dir.file(name), "");
    }
    std::filesystem::create_directory(dir.file("folder.eqp"));
    // The vector starts non-empty to show that ListPresetNames replaces its contents. Names come
    // back without the extension, sorted without regard to case.
    std::vector<std::string> names = {"stale"};
    ListPresetNames(dir.path(), "eqp", names);
    EXPECT_EQ(names, (std::vector<std::string>{"ambient", "Jazz", "rock"}));
    ListPresetNames(dir.file("missing"), "eqp", names);
    // A folder that is not there leaves the list empty rather than keeping the previous result.
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace noctiva::media
