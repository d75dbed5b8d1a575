/*
 * Tests the M3U writer. m3uSecondsOf turns an "mm:ss" time text into seconds, m3uText builds the
 * playlist text, and WriteM3u puts it on disk and reports failures, naming the step that failed.
 * Written files are read back through the reader to check that they round-trip. Failing writes
 * must leave the folder as it was: no new file, the old content intact and no temporary file.
 */
#include "playlists/m3u_writer.hpp"
#include "support/recording_messages.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "playlists/m3u_reader.hpp"
#include "support/fixtures.hpp"

namespace noctiva::playlists {
namespace {

using test::RecordingMessages;

PlaylistEntry entry(std::string name, std::string time, std::string file) {
    PlaylistEntry e;
    e.DisplayName = std::move(name);
    e.TimeText = std::move(time);
    e.FileName = std::move(file);
    return e;
}

// EXPECT_TRUE rather than ASSERT, so a failed read marks the test failed and still returns what
// was read.
std::string readAll(const std::string& path) {
    std::string content;
    EXPECT_TRUE(base::readWholeFile(path, content));
    return content;
}

// Counts only the folder's direct entries; tests use this to show that no stray or temporary file
// is left.
std::size_t filesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

// A disk that fills up in the middle of a write: the process may not write files beyond
// `bytes` while this lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ is ignored so that writing past the limit makes the write fail with EFBIG
        // instead of ending the test process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Only the soft limit is lowered and the hard limit stays, so the destructor can raise it
        // back without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(M3uWrite, DurationTextToSeconds) {
    const std::pair<const char*, int> cases[] = {
        {"03:07", 187}, {"??:??", 0}, {"75:00", 4500}, {"00:59", 59},  {"3:7", 187},
        {"", 0},        {"12", 0},    {"ab:30", 30},   {"02:xy", 120}, {"01:234", 83},
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(m3uSecondsOf(text), seconds) << text;
    }
}

TEST(M3uWrite, WritesTheLayoutWithTrimmedTexts) {
    EXPECT_EQ(m3uText({}), "#EXTM3U\r\n");
    const std::vector<PlaylistEntry> entries = {
        entry("Queen - Bohemian Rhapsody", "03:05", "D:\\Music\\q.mp3"),
        entry("  \tJingle \x01", "??:??", " /j.mp3  "),
        entry("Line\r\nbreak", "00:01", "/b.mp3"),
    };
    EXPECT_EQ(m3uText(entries),
              "#EXTM3U\r\n"
              "#EXTINF:185,Queen - Bohemian Rhapsody\r\nD:\\Music\\q.mp3\r\n"
              "#EXTINF:0,Jingle\r\n/j.mp3\r\n"
              "#EXTINF:1,Line  break\r\n/b.mp3\r\n");
}

TEST(M3uWrite, RoundTripsThroughTheReader) {
    test::TempDir dir;
    RecordingMessages messages;
    const std::string path = dir.file("list.m3u");
    const std::vector<PlaylistEntry> entries = {
        entry("Queen - Bohemian Rhapsody", "03:05", "/music/q.mp3"),
        entry("Кино - Группа крови", "04:46", "/музыка/кино.mp3"),
        entry("jingle", "??:??", "/j/one.mp3"),
    };
    ASSERT_TRUE(WriteM3u(path, entries, messages));
    // Every character fits CP1251, so the file is CP1251.
    EXPECT_NE(readAll(path).find("\xCA\xE8\xED\xEE - "), std::string::npos);

    std::vector<M3uRecord> buffer(8);
    ASSERT_EQ(ReadM3u(path, buffer, messages), 3u);
    EXPECT_EQ(fieldText(buffer[0].Artist), "Queen");
    EXPECT_EQ(fieldText(buffer[0].Title), "Bohemian Rhapsody ");
    EXPECT_EQ(buffer[0].DurationMs, 185000);
    EXPECT_EQ(fieldText(buffer[1].Artist), "Кино");
    EXPECT_EQ(fieldText(buffer[1].Title), "Группа крови ");
    EXPECT_EQ(fieldText(buffer[1].Path), "/музыка/кино.mp3");
    EXPECT_EQ(fieldText(buffer[2].Artist), "jingle ");
    EXPECT_EQ(buffer[2].DurationMs, 0);
    EXPECT_EQ(ReadM3uDuration(path, messages), 185 + 286);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(M3uWrite, TextOutsideCp1251IsWrittenAsUtf8WithoutLoss) {
    test::TempDir dir;
    RecordingMessages messages;
    const std::string path = dir.file("utf8.m3u");
    const std::vector<PlaylistEntry> entries = {
        entry("Łódź - Zoë", "01:00", "/muzyka/Łódź/zoë.mp3"),
        entry("Кино - Звезда", "02:00", "/музыка/звезда.mp3"),
    };
    ASSERT_TRUE(WriteM3u(path, entries, messages));
    // One character outside CP1251 keeps the whole file UTF-8, so the file equals m3uText's output
    // byte for byte.
    EXPECT_EQ(readAll(path), m3uText(entries));  // the whole file as UTF-8

    std::vector<M3uRecord> buffer(2);
    ASSERT_EQ(ReadM3u(path, buffer, messages), 2u);
    EXPECT_EQ(fieldText(buffer[0].Artist), "Łódź");
    EXPECT_EQ(fieldText(buffer[0].Title), "Zoë ");
    EXPECT_EQ(fieldText(buffer[0].Path), "/muzyka/Łódź/zoë.mp3");
    EXPECT_EQ(fieldText(buffer[1].Artist), "Кино");
    EXPECT_EQ(fieldText(buffer[1].Path), "/музыка/звезда.mp3");
}

TEST(M3uWrite, MissingFolderIsReportedAtRewriteAndWritesNothing) {
    test::TempDir dir;
    RecordingMessages messages;
    const std::string path = dir.file("no/such/list.m3u");
    EXPECT_FALSE(WriteM3u(path, {}, messages));
    ASSERT_EQ(messages.texts.size(), 1u);
    // ENOENT at the Rewrite step. A file count of 0 shows that nothing, not even a temporary file,
    // was made.
    EXPECT_EQ(messages.texts[0], base::formatFileError(ENOENT, path, "SaveToFile:Rewrite"));
    EXPECT_EQ(messages.captions[0], "Player: Error");
    EXPECT_EQ(filesIn(dir.path()), 0u);
}

// A read-only playlist is refused where the file would be rewritten, with access denied, and
// stays as it was (no write bit: refused even for root, whom permissions do not stop).
TEST(M3uWrite, AReadOnlyPlaylistIsReportedAtRewriteAndKept) {
    test::TempDir dir;
    RecordingMessages messages;
    const std::string path = dir.file("fixed.m3u");
    test::writeFile(path, "#EXTM3U\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::vector<PlaylistEntry> entries = {{"1", "", "A", "00:01", "/a.mp3", 0}};
    EXPECT_FALSE(WriteM3u(path, entries, messages));
    ASSERT_EQ(messages.texts.size(), 1u);
    // EACCES at the Rewrite step. The unchanged content and the single file show the old playlist
    // was neither replaced nor joined by a temporary file.
    EXPECT_EQ(messages.texts[0], base::formatFileError(EACCES, path, "SaveToFile:Rewrite"));
    std::string content;
    ASSERT_TRUE(base::readWholeFile(path, content));
    EXPECT_EQ(content, "#EXTM3U\r\n");
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(M3uWrite, FullDiskKeepsTheOldPlaylist) {
    test::TempDir dir;
    RecordingMessages messages;
    const std::string path = dir.file("list.m3u");
    const std::vector<PlaylistEntry> old = {entry("Old", "00:10", "/old.mp3")};
    ASSERT_TRUE(WriteM3u(path, old, messages));
    const std::string before = readAll(path);

    std::vector<PlaylistEntry> longer;
    for (int i = 0; i < 200; ++i) {
        longer.push_back(entry("Track " + std::to_string(i), "03:00", "/t.mp3"));
    }
    {
        // 200 entries of about 30 bytes each far exceed 1024 bytes, while the one-entry write
        // above finished before the limit was set.
        FileSizeLimit limit(1024);
        EXPECT_FALSE(WriteM3u(path, longer, messages));
    }
    ASSERT_EQ(messages.texts.size(), 1u);
    // The failure surfaces at the CloseFile step, with EFBIG.
    EXPECT_EQ(messages.texts[0], base::formatFileError(EFBIG, path, "SaveToFile:CloseFile"));
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(filesIn(dir.path()), 1u);  // no temporary file left behind
}

}  // namespace
}  // namespace noctiva::playlists
