/*
 * Tests the plain-text stores: the three-line schedule rows, the nine-slot jingle list and the
 * nine-entry playlist history. Each test writes through the Save or Add calls, reads back the
 * bytes on disk or loads them again, and checks failure. On failure a load returns false or
 * nullopt and leaves its target unchanged. A save reports exactly one message, built by
 * base::formatFileError, to the RecordingMessages sink.
 */
#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "config/history.hpp"
#include "config/jingle_list_file.hpp"
#include "config/schedule_file.hpp"
#include "support/fixtures.hpp"
#include "support/recording_messages.hpp"

namespace noctiva::config {
namespace {

// Fails the enclosing test if the file cannot be read, and returns whatever was read.
std::string readAll(const std::string& path) {
    std::string content;
    EXPECT_TRUE(base::readWholeFile(path, content));
    return content;
}

TEST(ScheduleFile, RowsOfThreeLinesAndAnIncompleteLastGroup) {
    // Lines may end in CRLF, LF or a lone CR. The last group, "d2" and "t2", has no path line, so
    // it still becomes a row with an empty PlaylistPath.
    const auto rows = parseSchedule("01.01.2027\r\n08:00:00\r\n/a.m3u\nd2\rt2");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].DueDateText, "01.01.2027");
    EXPECT_EQ(rows[0].DueTimeText, "08:00:00");
    EXPECT_EQ(rows[0].PlaylistPath, "/a.m3u");
    EXPECT_EQ(rows[1].DueTimeText, "t2");
    EXPECT_EQ(rows[1].PlaylistPath, "");
    EXPECT_TRUE(parseSchedule("").empty());
}

TEST(ScheduleFile, RoundTripAndFailureStep) {
    test::TempDir dir;
    test::RecordingMessages messages;
    const std::vector<ScheduleEntry> rows = {{"12.12.2026", "15:00:00", "/списки/утро.m3u"},
                                             {"13.12.2026", "7:05:00", ""}};
    ASSERT_TRUE(SaveSchedule(dir.file("a.sdl"), rows, messages));
    // The saved file uses CRLF after every line, including the empty path. The Cyrillic path is
    // written as one byte per letter, not as UTF-8.
    EXPECT_EQ(readAll(dir.file("a.sdl")),
              "12.12.2026\r\n15:00:00\r\n/\xF1\xEF\xE8\xF1\xEA\xE8/\xF3\xF2\xF0\xEE.m3u\r\n"
              "13.12.2026\r\n7:05:00\r\n\r\n");
    std::vector<ScheduleEntry> back;
    ASSERT_TRUE(LoadSchedule(dir.file("a.sdl"), back));
    ASSERT_EQ(back.size(), 2u);
    // Loading converts the stored bytes back into the original UTF-8 path.
    EXPECT_EQ(back[0].PlaylistPath, "/списки/утро.m3u");
    EXPECT_EQ(back[1].DueTimeText, "7:05:00");

    back.clear();
    EXPECT_FALSE(LoadSchedule(dir.file("none.sdl"), back));
    // The folder x does not exist. The save fails and reports once, with ENOENT and the step
    // label.
    EXPECT_FALSE(SaveSchedule(dir.file("x/a.sdl"), rows, messages));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0],
              base::formatFileError(ENOENT, dir.file("x/a.sdl"), "SaveSchedule:Rewrite"));
}

TEST(JingleListFile, ExactlyNineLinesOrNothing) {
    // A final line break is optional; nine lines are needed either way.
    EXPECT_TRUE(parseJingleList("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n").has_value());
    EXPECT_TRUE(parseJingleList("1\n2\n3\n4\n5\n6\n7\n8\n9").has_value());
    EXPECT_FALSE(parseJingleList("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n").has_value());
    // A blank tenth line makes ten lines, so the whole list is rejected.
    EXPECT_FALSE(parseJingleList("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n\r\n").has_value());
    // Empty lines are kept as empty slots, so slot positions stay fixed.
    const auto slots = parseJingleList("\r\n/j/2.mp3\r\n\r\n\r\n\r\n\r\n\r\n\r\n/j/9.mp3\r\n");
    ASSERT_TRUE(slots.has_value());
    EXPECT_EQ((*slots)[0], "");
    EXPECT_EQ((*slots)[1], "/j/2.mp3");
    EXPECT_EQ((*slots)[8], "/j/9.mp3");
}

TEST(JingleListFile, AllEmptySlotsWriteNineEmptyLines) {
    test::TempDir dir;
    test::RecordingMessages messages;
    ASSERT_TRUE(SaveJingleList(dir.file("a.lst"), JingleList{}, messages));
    EXPECT_EQ(readAll(dir.file("a.lst")), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(LoadJingleList(dir.file("a.lst")), JingleList{});
    EXPECT_FALSE(LoadJingleList(dir.file("none.lst")).has_value());
}

TEST(JingleListFile, ReadSaysWhyAFileIsNotTaken) {
    test::TempDir dir;
    test::writeFile(dir.file("eight.lst"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    const JingleListRead eight = ReadJingleList(dir.file("eight.lst"));
    EXPECT_EQ(eight.status, JingleListRead::Status::WrongLineCount);
    EXPECT_EQ(eight.lineCount, 8u);
    EXPECT_EQ(ReadJingleList(dir.file("none.lst")).status, JingleListRead::Status::Unreadable);
    // A folder path counts as unreadable, like a missing file.
    EXPECT_EQ(ReadJingleList(dir.path()).status, JingleListRead::Status::Unreadable);
    // Mixed line endings still give nine lines. A lone CR separates "b" from "c".
    test::writeFile(dir.file("nine.lst"), "a\nb\rc\r\n\n\n\n\n\n/j/9.mp3");
    const JingleListRead nine = ReadJingleList(dir.file("nine.lst"));
    ASSERT_EQ(nine.status, JingleListRead::Status::Ok);
    EXPECT_EQ(nine.paths[2], "c");
    EXPECT_EQ(nine.paths[8], "/j/9.mp3");
}

TEST(History, AddToHistoryRules) {
    test::TempDir dir;
    test::RecordingMessages messages;
    const std::string file = dir.file("Default.hst");
    History history;
    // Each new path returns true and is saved. The newest goes to the front, so after 1 to 9 the
    // order is 9 down to 1.
    for (int i = 1; i <= 9; ++i) {
        EXPECT_TRUE(history.AddToHistory("/l/" + std::to_string(i) + ".m3u", file, messages));
    }
    EXPECT_EQ(history.entries().front(), "/l/9.m3u");
    // A marker content shows whether the next call writes the file.
    test::writeFile(file, "untouched");
    // A path already held changes nothing and saves nothing; letter case counts.
    EXPECT_FALSE(history.AddToHistory("/l/5.m3u", file, messages));
    EXPECT_EQ(readAll(file), "untouched");
    // "/L/5.m3u" differs from "/l/5.m3u" only in case, so it counts as new. It is pushed in front
    // and "/l/1.m3u" is dropped to keep nine entries.
    EXPECT_TRUE(history.AddToHistory("/L/5.m3u", file, messages));
    ASSERT_EQ(history.entries().size(), 9u);
    EXPECT_EQ(history.entries().front(), "/L/5.m3u");
    EXPECT_EQ(history.entries().back(), "/l/2.m3u");  // the oldest dropped off

    History loaded;
    ASSERT_TRUE(loaded.LoadHistory(file));
    EXPECT_EQ(loaded.entries(), history.entries());
    EXPECT_TRUE(messages.texts.empty());
}

TEST(History, LoadTakesNineLinesAndAMissingFileChangesNothing) {
    test::TempDir dir;
    test::RecordingMessages messages;
    std::string text;
    // Twelve lines, more than the history holds.
    for (int i = 0; i < 12; ++i) {
        text += "/l/" + std::to_string(i) + ".m3u\n";
    }
    test::writeFile(dir.file("a.hst"), text);
    History history;
    ASSERT_TRUE(history.LoadHistory(dir.file("a.hst")));
    ASSERT_EQ(history.entries().size(), 9u);
    // Only the first nine lines are kept, in file order.
    EXPECT_EQ(history.entries()[8], "/l/8.m3u");
    EXPECT_FALSE(history.LoadHistory(dir.file("none.hst")));
    // A failed load leaves the entries already held.
    EXPECT_EQ(history.entries().size(), 9u);

    EXPECT_FALSE(history.SaveHistory(dir.file("x/a.hst"), messages));
    ASSERT_EQ(messages.texts.size(), 1u);
    // This save reports code -1, with the system reason inside the text, unlike the ENOENT code
    // that SaveSchedule reports.
    EXPECT_EQ(messages.texts[0],
              base::formatFileError(-1, dir.file("x/a.hst"),
                                    "History.SaveToFile (create: No such file or directory)"));
}

}  // namespace
}  // namespace noctiva::config
