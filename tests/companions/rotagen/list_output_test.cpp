// The generated list as the player reads it back.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "companions/rotagen/list_output.hpp"
#include "companions/rotagen/track_listing.hpp"
#include "playlists/m3u_reader.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::rotagen {
namespace {

// Two items the tests share: a tagged song whose 287,900 ms come back from the stack as 287,000,
// so only whole seconds survive, and an untagged File item with only a path and no length.
GeneratedList twoItems() {
    GeneratedList list;
    PlannedItem song;
    song.artist = "Кино";
    song.title = "Группа крови";
    song.path = "/music/кино/группа крови.mp3";
    song.durationMs = 287'900;
    PlannedItem news;
    news.kind = SlotKind::File;
    news.path = "/news/top.mp3";
    list.items = {song, news};
    return list;
}

TEST(ListOutput, StackIsWhatThePlayerLoads) {
    test::TempDir home;
    const std::string folder = home.path() + "/";
    // An empty string means the write succeeded; the folder is passed with its trailing slash, and
    // the stack lands in its Temp subfolder.
    ASSERT_EQ(writeStack(folder, twoItems()), "");
    EXPECT_EQ(stackPath(folder), home.file("Temp/Stack.m3u"));

    std::string bytes;
    ASSERT_TRUE(base::readWholeFile(stackPath(folder), bytes));
    const auto entries = playlists::parseM3uEntries(bytes, stackPath(folder));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].artist, "Кино");
    EXPECT_EQ(entries[0].title, "Группа крови ");  // the reader keeps the blank it appends
    EXPECT_EQ(entries[0].path, "/music/кино/группа крови.mp3");
    EXPECT_EQ(entries[0].durationMs, 287'000);
    // A file without tags is shown by its name, with no length.
    EXPECT_EQ(entries[1].artist, "top ");
    EXPECT_EQ(entries[1].durationMs, 0);
    EXPECT_EQ(entries[1].path, "/news/top.mp3");
}

TEST(ListOutput, FailedWriteSaysWhyAndLeavesTheOldFile) {
    test::TempDir home;
    // Temp/ is a file here, so the stack's folder cannot be made.
    test::writeFile(home.file("Temp"), "x");
    EXPECT_NE(writeStack(home.path() + "/", twoItems()), "");

    const std::string existing = home.file("list.m3u");
    test::writeFile(existing, "#EXTM3U\r\n");
    // With write permission taken off the folder, writing list.m3u must fail and its old bytes
    // must stay.
    std::filesystem::permissions(
        home.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string error = writeListFile(existing, twoItems());
    // Permissions are restored before any assertion, so the temporary folder can still be removed
    // if one fails.
    std::filesystem::permissions(home.path(), std::filesystem::perms::owner_all);
    // The superuser bypasses permission bits, so there the write may succeed and these checks
    // would not hold.
    if (::geteuid() != 0) {
        EXPECT_NE(error.find("список не записан в «" + existing + "»"), std::string::npos) << error;
        std::string bytes;
        ASSERT_TRUE(base::readWholeFile(existing, bytes));
        EXPECT_EQ(bytes, "#EXTM3U\r\n");
    }
}

TEST(TrackListing, ReadsColumnsAndRefusesBadLines) {
    // Seven tab-separated columns; the comment line and the blank line are skipped, CRLF endings
    // are accepted, and seconds become milliseconds, 215 to 215,000.
    const auto tracks = parseTrackListing(
        "# path\tartist\ttitle\tgenre\tyear\tcomment\tseconds\r\n"
        "/a.mp3\tA\tSong\tRock\t1987\t\t215\r\n"
        "\n"
        "/j.mp3\t\tJingle\t\t\tJNG\t7\n");
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].path, "/a.mp3");
    EXPECT_EQ(tracks[0].genre, "Rock");
    EXPECT_EQ(tracks[0].year, "1987");
    EXPECT_EQ(tracks[0].durationMs, 215'000);
    EXPECT_EQ(tracks[1].comment, "JNG");
    // The three leading bytes are dropped and do not become part of the path.
    const auto marked = parseTrackListing("\xEF\xBB\xBF/b.mp3\tB\tSong\t\t\t\t60\n");
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].path, "/b.mp3");

    const std::pair<const char*, const char*> bad[] = {
        {"/a.mp3\tA\tSong\n", "строка 1: ожидается 7 столбцов"},
        {"\n/a.mp3\tA\tS\tG\t1\tC\t3:15\n", "строка 2: длительность «3:15»"},
        {"/a.mp3\tA\tS\tG\t1\tC\t-5\n", "строка 1: длительность"},
        {"\tA\tS\tG\t1\tC\t5\n", "строка 1: нет пути"},
    };
    for (const auto& [text, says] : bad) {
        try {
            parseTrackListing(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace noctiva::companions::rotagen
