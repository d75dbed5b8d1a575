#include "playlists/m3u_reader.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playlist_test_support.hpp"
#include "support/fixtures.hpp"

namespace noctiva::playlists {
namespace {

using testing::RecordingMessages;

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
    {"LowerCaseHeader", "#extm3u\r\n#EXTINF:1,A\r\n/a.mp3\r\n", {}},
    {"NoHeader", "#EXTINF:1,A\r\n/a.mp3\r\n", {}},
    {"BarePathLines", "#EXTM3U\r\n/a.mp3\r\n/b.mp3\r\n", {}},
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
    {"InfoLineTakenAsPath",
     "#EXTM3U\r\n#EXTINF:1,A\r\n#EXTINF:2,B\r\n/b.mp3\r\n",
     {{"A ", "", "/lists/#EXTINF:2,B", 1000}}},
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

INSTANTIATE_TEST_SUITE_P(Cases, M3uReadCase, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(M3uRecord, IsTheSharedByteLayout) {
    M3uRecord record = emptyM3uRecord();
    setFieldText(record.Artist, "Queen", 30);
    setFieldText(record.Path, "/a.mp3", 255);
    record.DurationMs = 0x01020304;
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
    EXPECT_EQ(static_cast<unsigned char>(record.Title[0]), 30);
    EXPECT_EQ(fieldText(record.Title), name.substr(0, 30));
    // Cyrillic fits CP1251: all 30 characters are kept, one byte each.
    std::string cyrillic;
    for (int i = 0; i < 31; ++i) {
        cyrillic += "Ж";
    }
    setFieldText(record.Title, cyrillic, 30);
    EXPECT_EQ(static_cast<unsigned char>(record.Title[0]), 30);
    EXPECT_EQ(fieldText(record.Title), cyrillic.substr(0, 60));
}

TEST(M3uRead, TakesAtMostTenThousandEntries) {
    std::string file = "#EXTM3U\r\n";
    for (int i = 0; i < 10001; ++i) {
        file += "#EXTINF:1,T" + std::to_string(i) + "\r\n/t.mp3\r\n";
    }
    std::vector<M3uRecord> buffer(10001);
    EXPECT_EQ(parseM3u(file, "/a.m3u", buffer), kM3uMaxEntries);
    EXPECT_EQ(fieldText(buffer[9999].Artist), "T9999 ");
    EXPECT_EQ(parseM3uDuration(file), 10000);

    std::vector<M3uRecord> small(3);
    EXPECT_EQ(parseM3u(file, "/a.m3u", small), 3u);
}

TEST(M3uRead, ALaterPlaylistKeepsNothingOfAnEarlierOne) {
    std::vector<M3uRecord> buffer(2);
    ASSERT_EQ(parseM3u("#EXTM3U\n#EXTINF:1,A - B\n/a\n#EXTINF:1,C - D\n/c\n", "/l.m3u", buffer),
              2u);
    ASSERT_EQ(parseM3u("#EXTM3U\n#EXTINF:1,X\n/x\n#EXTINF:1,Y\n/y\n", "/l.m3u", buffer), 2u);
    EXPECT_EQ(fieldText(buffer[0].Title), "");
    EXPECT_EQ(fieldText(buffer[1].Title), "");
}

TEST(M3uRead, DurationSumsInfoLinesOnly) {
    const std::string file =
        "#EXTM3U\r\n#EXTINF:100,A\r\n#EXTINF:999,not counted: a path line\r\n"
        "#EXTINF:x,B\r\n/b\r\n#EXTINF:20,C\r\n/c\r\n";
    EXPECT_EQ(parseM3uDuration(file), 120);
    EXPECT_EQ(parseM3uDuration("#extm3u\r\n#EXTINF:100,A\r\n/a\r\n"), 0);
}

TEST(M3uRead, MissingFileShowsTheMessageAndGivesNothing) {
    test::TempDir dir;
    RecordingMessages messages;
    std::vector<M3uRecord> buffer(4);
    const std::string path = dir.file("нет.m3u");
    EXPECT_EQ(ReadM3u(path, buffer, messages), 0u);
    EXPECT_EQ(ReadM3uDuration(path, messages), 0);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Плейлист \"" + path + "\" не найден!");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, base::MessageIcon::Error);

    // A wrong first line is no error worth a message.
    test::writeFile(dir.file("a.m3u"), "#EXTINF:1,A\r\n/a\r\n");
    EXPECT_EQ(ReadM3u(dir.file("a.m3u"), buffer, messages), 0u);
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST(M3uRead, RelativePathsFollowThePlaylistFile) {
    test::TempDir dir;
    RecordingMessages messages;
    test::writeFile(dir.file("a.m3u"), "#EXTM3U\r\n#EXTINF:7,A\r\nsub\\x.mp3\r\n");
    std::vector<M3uRecord> buffer(1);
    ASSERT_EQ(ReadM3u(dir.file("a.m3u"), buffer, messages), 1u);
    EXPECT_EQ(fieldText(buffer[0].Path), dir.path() + "/sub/x.mp3");
    EXPECT_EQ(ReadM3uDuration(dir.file("a.m3u"), messages), 7);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace noctiva::playlists
