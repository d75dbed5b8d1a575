/*
 * Tests the M3U reader. parseM3u turns playlist text into fixed-size M3uRecord entries, resolving
 * paths against the playlist's own path. parseM3uDuration sums the seconds of the info lines.
 * ReadM3u and ReadM3uDuration do the same from a file on disk and report failures through a
 * recorded message list. The table cases each pin one parsing rule, and their expected texts show
 * that the part after the first " - " (or the whole name when there is none) keeps a trailing
 * space. The later tests fix the record's byte layout, the 30-byte text cut, the entry cap and how
 * plain path lists are named from their audio files.
 */
#include "playlists/m3u_reader.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playlist_test_support.hpp"
#include "support/fixtures.hpp"

namespace noctiva::playlists {
namespace {

using testing::RecordingMessages;

// One expected entry of a case. Album and Year are checked empty for every case in
// GivesTheRecords, so they have no field here.
struct Expected {
    std::string artist;
    std::string title;
    std::string path;
    std::int32_t durationMs;
};

struct ReadCase {
    const char* name;
    std::string file;
    std::vector<Expected> entries;
};

// Playlists are read as if they lived at /lists/a.m3u.
const std::vector<ReadCase> kReadCases = {
    // Lists made elsewhere: a lower-case header is a comment, a list may have none, and a path
    // line of its own is an entry named from its file (the file name, as these are missing).
    {"LowerCaseHeader", "#extm3u\r\n#EXTINF:1,A\r\n/a.mp3\r\n", {{"A ", "", "/a.mp3", 1000}}},
    {"NoHeader", "#EXTINF:1,A\r\n/a.mp3\r\n", {{"A ", "", "/a.mp3", 1000}}},
    {"BarePathLines",
     "#EXTM3U\r\n/a.mp3\r\nsub/b.flac\r\n",
     {{"a", "", "/a.mp3", 0}, {"b", "", "/lists/sub/b.flac", 0}}},
    {"PlainAndExtendedMixed",
     "/a.mp3\n# a comment\n\n#EXTINF:2,B - C\n/c.mp3\n",
     {{"a", "", "/a.mp3", 0}, {"B", "C ", "/c.mp3", 2000}}},
    {"GarbageLinesAreNoEntries", "hello world\r\n/a.mp3\r\n", {{"a", "", "/a.mp3", 0}}},
    {"ArtistAndTitle",
     "#EXTM3U\r\n#EXTINF:185,Queen - Bohemian Rhapsody\r\nD:\\Music\\q.mp3\r\n",
     {{"Queen", "Bohemian Rhapsody ", "D:\\Music\\q.mp3", 185000}}},
    {"DurationNoNumber",
     "#EXTM3U\r\n#EXTINF:abc,Jingle\r\n/j.mp3\r\n",
     {{"Jingle ", "", "/j.mp3", 0}}},
    {"NegativeDuration",
     "#EXTM3U\r\n#EXTINF:-1,Stream\r\n/s.mp3\r\n",
     {{"Stream ", "", "/s.mp3", 0}}},
    {"NoComma",
     "#EXTM3U\r\n#EXTINF:185 Queen - X\r\n/q.mp3\r\n",
     {{"185 Queen", "X ", "/q.mp3", 0}}},
    {"SplitAtFirstDash",
     "#EXTM3U\r\n#EXTINF:3,A - B - C\r\n/x.mp3\r\n",
     {{"A", "B - C ", "/x.mp3", 3000}}},
    {"CutTo30Characters",
     "#EXTM3U\r\n#EXTINF:1,123456789012345678901234567890XYZ - abcdefghijklmnopqrstuvwxyz0123456"
     "789\r\n/x.mp3\r\n",
     {{"123456789012345678901234567890", "abcdefghijklmnopqrstuvwxyz0123", "/x.mp3", 1000}}},
    {"RelativeWithBackslash",
     "#EXTM3U\r\n#EXTINF:1,A\r\nsub\\x.mp3\r\n",
     {{"A ", "", "/lists/sub/x.mp3", 1000}}},
    {"LeadingBackslashIsRelative",
     "#EXTM3U\r\n#EXTINF:1,A\r\n\\x.mp3\r\n",
     {{"A ", "", "/lists/x.mp3", 1000}}},
    {"AbsolutePosixPath",
     "#EXTM3U\r\n#EXTINF:1,A\r\n/music/x.mp3\r\n",
     {{"A ", "", "/music/x.mp3", 1000}}},
    {"ShortPathAsIs", "#EXTM3U\r\n#EXTINF:1,A\r\nab\r\n", {{"A ", "", "ab", 1000}}},
    {"LfLineEnds",
     "#EXTM3U\n#EXTINF:1,A - B\n/a.mp3\n#EXTINF:2,C\n/c.mp3\n",
     {{"A", "B ", "/a.mp3", 1000}, {"C ", "", "/c.mp3", 2000}}},
    {"CrLineEnds",
     "#EXTM3U\r#EXTINF:1,A - B\r/a.mp3\r#EXTINF:2,C\r/c.mp3",
     {{"A", "B ", "/a.mp3", 1000}, {"C ", "", "/c.mp3", 2000}}},
    {"MissingLastPathLine",
     "#EXTM3U\r\n#EXTINF:1,A\r\n/a.mp3\r\n#EXTINF:2,B\r\n",
     {{"A ", "", "/a.mp3", 1000}, {"B ", "", "", 2000}}},
    // The line after an info line is its path whatever it holds; the path left over is an
    // entry of its own.
    {"InfoLineTakenAsPath",
     "#EXTM3U\r\n#EXTINF:1,A\r\n#EXTINF:2,B\r\n/b.mp3\r\n",
     {{"A ", "", "/lists/#EXTINF:2,B", 1000}, {"b", "", "/b.mp3", 0}}},
    {"CommentsSkipped",
     "  #EXTM3U \r\n#EXTVLCOPT:x\r\n\r\n#EXTINF:4,A\r\n/a.mp3\r\n",
     {{"A ", "", "/a.mp3", 4000}}},
    {"Cp1251Text",
     "#EXTM3U\r\n#EXTINF:240,\xCA\xE8\xED\xEE - "
     "\xC3\xF0\xF3\xEF\xEF\xE0\r\n/\xEC\xF3\xE7/a.mp3\r\n",
     {{"Кино", "Группа ", "/муз/a.mp3", 240000}}},
    {"Utf8WithByteOrderMark",
     "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:5,Łódź - Zoë\r\n/ł/a.mp3\r\n",
     {{"Łódź", "Zoë ", "/ł/a.mp3", 5000}}},
};

class M3uReadCase : public ::testing::TestWithParam<ReadCase> {};

TEST_P(M3uReadCase, GivesTheRecords) {
    const ReadCase& c = GetParam();
    std::vector<M3uRecord> buffer(8);
    // There is room for 8 records, more than any case yields, so the count is the list's own entry
    // count and not the buffer's limit. Every case reads as if from /lists/a.m3u: a relative path
    // like sub\x.mp3 becomes /lists/sub/x.mp3, while the two-character path ab is expected
    // unchanged.
    const std::size_t count = parseM3u(c.file, "/lists/a.m3u", buffer);
    ASSERT_EQ(count, c.entries.size());
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fieldText(buffer[i].Artist), c.entries[i].artist);
        EXPECT_EQ(fieldText(buffer[i].Title), c.entries[i].title);
        EXPECT_EQ(fieldText(buffer[i].Path), c.entries[i].path);
        EXPECT_EQ(buffer[i].DurationMs, c.entries[i].durationMs);
        EXPECT_EQ(fieldText(buffer[i].Album), "");
        EXPECT_EQ(fieldText(buffer[i].Year), "");
    }
}

// The case name becomes the test name, so each name must be unique and made only of letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, M3uReadCase, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(M3uRecord, IsTheSharedByteLayout) {
    M3uRecord record = emptyM3uRecord();
    setFieldText(record.Artist, "Queen", 30);
    setFieldText(record.Path, "/a.mp3", 255);
    record.DurationMs = 0x01020304;
    // Offsets traced from the expectations: Artist's length byte is at 31 with its text from 32.
    // Path's length byte is at 160 and its 255 bytes end at 415, so DurationMs starts at 416.
    // 0x01020304 puts 0x04 at 416 and 0x01 at 419, so the integer is stored little-endian.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    EXPECT_EQ(bytes[31], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 32, 5), "Queen");
    EXPECT_EQ(bytes[160], 6);
    EXPECT_EQ(bytes[416], 0x04);
    EXPECT_EQ(bytes[419], 0x01);
}

TEST(M3uRecord, TextOutsideCp1251IsCutToWholeCharactersThatFit) {
    M3uRecord record = emptyM3uRecord();
    // 30 characters of two UTF-8 bytes each cannot fit 30 bytes: whole characters are dropped.
    std::string name;
    for (int i = 0; i < 30; ++i) {
        name += "ł";
    }
    setFieldText(record.Title, name, 30);
    // A field's first byte is its length. Each "ł" is outside CP1251, so the text stays UTF-8 and
    // its 60 bytes are cut to 30, which keeps 15 whole characters.
    EXPECT_EQ(static_cast<unsigned char>(record.Title[0]), 30);
    EXPECT_EQ(fieldText(record.Title), name.substr(0, 30));
    // Cyrillic fits CP1251: all 30 characters are kept, one byte each.
    std::string cyrillic;
    for (int i = 0; i < 31; ++i) {
        cyrillic += "Ж";
    }
    setFieldText(record.Title, cyrillic, 30);
    EXPECT_EQ(static_cast<unsigned char>(record.Title[0]), 30);
    // fieldText hands back UTF-8, so the 30 one-byte CP1251 characters read back as 60 bytes.
    EXPECT_EQ(fieldText(record.Title), cyrillic.substr(0, 60));
}

TEST(M3uRead, TakesAtMostTenThousandEntries) {
    std::string file = "#EXTM3U\r\n";
    for (int i = 0; i < 10001; ++i) {
        file += "#EXTINF:1,T" + std::to_string(i) + "\r\n/t.mp3\r\n";
    }
    std::vector<M3uRecord> buffer(10001);
    // 10001 entries are offered with room for all, yet the count stops at kM3uMaxEntries, and
    // index 9999 is the last record filled.
    EXPECT_EQ(parseM3u(file, "/a.m3u", buffer), kM3uMaxEntries);
    EXPECT_EQ(fieldText(buffer[9999].Artist), "T9999 ");
    // The duration stops at the same cap: 10000 info lines of one second each are counted, and the
    // 10001st is not.
    EXPECT_EQ(parseM3uDuration(file), 10000);

    std::vector<M3uRecord> small(3);
    // A buffer smaller than the cap also limits the count, here to 3 records.
    EXPECT_EQ(parseM3u(file, "/a.m3u", small), 3u);
}

TEST(M3uRead, ALaterPlaylistKeepsNothingOfAnEarlierOne) {
    std::vector<M3uRecord> buffer(2);
    ASSERT_EQ(parseM3u("#EXTM3U\n#EXTINF:1,A - B\n/a\n#EXTINF:1,C - D\n/c\n", "/l.m3u", buffer),
              2u);
    ASSERT_EQ(parseM3u("#EXTM3U\n#EXTINF:1,X\n/x\n#EXTINF:1,Y\n/y\n", "/l.m3u", buffer), 2u);
    // The second list has no dashes, so its titles must be empty; a title left over from the first
    // list would show that records were not reset.
    EXPECT_EQ(fieldText(buffer[0].Title), "");
    EXPECT_EQ(fieldText(buffer[1].Title), "");
}

TEST(M3uRead, DurationSumsInfoLinesOnly) {
    const std::string file =
        "#EXTM3U\r\n#EXTINF:100,A\r\n#EXTINF:999,not counted: a path line\r\n"
        "#EXTINF:x,B\r\n/b\r\n#EXTINF:20,C\r\n/c\r\n";
    // A gives 100. The next info line is A's path and adds nothing. B's x counts 0 and C adds 20,
    // for a total of 120.
    EXPECT_EQ(parseM3uDuration(file), 120);
    // A lower-case header gives 0 here, although parseM3u still reads entries from such a list
    // (see LowerCaseHeader).
    EXPECT_EQ(parseM3uDuration("#extm3u\r\n#EXTINF:100,A\r\n/a\r\n"), 0);
}

TEST(M3uRead, MissingFileShowsTheMessageAndGivesNothing) {
    test::TempDir dir;
    RecordingMessages messages;
    std::vector<M3uRecord> buffer(4);
    const std::string path = dir.file("нет.m3u");
    EXPECT_EQ(ReadM3u(path, buffer, messages), 0u);
    EXPECT_EQ(ReadM3uDuration(path, messages), 0);
    // Each of the two calls reports the missing file once, which gives two messages.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Плейлист \"" + path + "\" не найден!");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, base::MessageIcon::Error);

    // A line that is neither a path, an "#EXTINF" pair nor a comment is named, and nothing is
    // taken from a list that holds one.
    test::writeFile(dir.file("a.m3u"), "#EXTM3U\r\n/a.mp3\r\nне путь\r\nтоже нет\r\n");
    EXPECT_EQ(ReadM3u(dir.file("a.m3u"), buffer, messages), 0u);
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].text, m3uBadLineMessage(dir.file("a.m3u"), {3, "не путь"}));
    EXPECT_NE(messages.shown[2].text.find("строка 3"), std::string::npos);
    EXPECT_NE(messages.shown[2].text.find("не путь"), std::string::npos);
}

TEST(M3uRead, PlainListsNameTheirFilesAsDroppedFilesAre) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("Музыка"));
    const std::string tagged =
        test::makeTone(dir.file("Музыка/01 Рассвет.mp3"),
                       {.seconds = 1.0,
                        .codec = {"-c:a", "libmp3lame", "-metadata", "title=Рассвет", "-metadata",
                                  "artist=Исполнитель"}});
    const std::string untagged =
        test::makeTone(dir.file("Музыка/Джингл.flac"), {.seconds = 1.0, .codec = {"-c:a", "flac"}});
    // An ".m3u8" is UTF-8 whatever the CP1251 rule would make of it; relative and absolute paths.
    const std::string list = dir.file("Эфир.m3u8");
    // The first line is relative to the playlist's folder and the second is absolute; both must
    // resolve to the files just made.
    test::writeFile(list, "\xEF\xBB\xBFМузыка/01 Рассвет.mp3\n" + untagged + "\n");
    std::ifstream in(list, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // parseM3uList only finds paths and the first bad line; a badLine number of 0 means there is
    // none.
    const M3uList read = parseM3uList(bytes, list);
    EXPECT_EQ(read.badLine.number, 0u);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_TRUE(read.entries[0].plain);
    EXPECT_EQ(read.entries[0].path, tagged);
    EXPECT_EQ(read.entries[1].path, untagged);
    // parseM3uEntries names each entry from its tags when it has them. Otherwise the artist is the
    // file name without its extension.
    const std::vector<M3uEntry> named = parseM3uEntries(bytes, list);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].artist, "Исполнитель");
    EXPECT_EQ(named[0].title, "Рассвет");
    EXPECT_EQ(named[1].artist, "Джингл");

    std::vector<M3uRecord> buffer(4);
    RecordingMessages messages;
    // ReadM3u gives the records the same names as parseM3uEntries and shows no message.
    ASSERT_EQ(ReadM3u(list, buffer, messages), 2u);
    EXPECT_EQ(fieldText(buffer[0].Artist), "Исполнитель");
    EXPECT_EQ(fieldText(buffer[0].Title), "Рассвет");
    EXPECT_EQ(fieldText(buffer[1].Artist), "Джингл");
    EXPECT_TRUE(messages.shown.empty());

    // A path that is there counts whatever its name; so does a missing audio file, but a
    // missing file of no known kind is a line not understood.
    test::writeFile(dir.file("notes"), "x");
    const M3uList other = parseM3uList("notes\n/gone/a.opus\n/gone/readme\n", dir.file("b.m3u"));
    ASSERT_EQ(other.entries.size(), 2u);
    EXPECT_EQ(other.badLine.number, 3u);
    EXPECT_EQ(other.badLine.text, "/gone/readme");
}

TEST(M3uRead, RelativePathsFollowThePlaylistFile) {
    test::TempDir dir;
    RecordingMessages messages;
    test::writeFile(dir.file("a.m3u"), "#EXTM3U\r\n#EXTINF:7,A\r\nsub\\x.mp3\r\n");
    std::vector<M3uRecord> buffer(1);
    ASSERT_EQ(ReadM3u(dir.file("a.m3u"), buffer, messages), 1u);
    // The backslash becomes a slash and the path is joined to the playlist's folder.
    EXPECT_EQ(fieldText(buffer[0].Path), dir.path() + "/sub/x.mp3");
    EXPECT_EQ(ReadM3uDuration(dir.file("a.m3u"), messages), 7);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace noctiva::playlists
