// noctiva-cli m3u, run as a program.
#include <filesystem>

#include <gtest/gtest.h>

#include "support/fixtures.hpp"
#include "support/named_pipe.hpp"

namespace noctiva::playlists {
namespace {

// noctiva-cli is built beside the test programs: <build>/src/cli/noctiva-cli.
std::string cliPath() {
    // /proc/self/exe links to the running test binary. Going up two levels assumes that binary
    // sits one directory below the build root.
    const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return (build / "src" / "cli" / "noctiva-cli").string();
}

class M3uCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every test runs the real binary, so a missing build is caught here with a hint.
        ASSERT_TRUE(std::filesystem::exists(cliPath())) << "build noctiva-cli first";
        // The shared playlist mixes CRLF ends, a backslashed relative path, a non-numeric duration
        // and a second name in CP1251 bytes with no dash.
        test::writeFile(dir.file("a.m3u"),
                        "#EXTM3U\r\n#EXTINF:185,Queen - \"Bohemian\" Rhapsody\r\nsub\\q.mp3\r\n"
                        "#EXTINF:x,\xCA\xE8\xED\xEE\r\n/k.mp3\r\n");
    }
    int run(std::vector<std::string> args, std::string* out) {
        // The program path and the subcommand go first, so callers pass only options and files.
        args.insert(args.begin(), {cliPath(), "m3u"});
        return test::runProgram(args, out);
    }
    test::TempDir dir;
};

TEST_F(M3uCommandTest, PrintsTheRecordsUntrimmed) {
    std::string out;
    ASSERT_EQ(run({dir.file("a.m3u")}, &out), 0);
    // Each record is one tab-separated line: number, artist, title, path and duration in
    // milliseconds. The unreadable duration x gives 0, so total_seconds counts only the first
    // entry's 185.
    EXPECT_EQ(out, "1\tQueen\t\"Bohemian\" Rhapsody \t" + dir.path() +
                       "/sub/q.mp3\t185000\n2\tКино \t\t/k.mp3\t0\ntotal_seconds\t185\n");
}

TEST_F(M3uCommandTest, PrintsJson) {
    std::string out;
    ASSERT_EQ(run({"--json", dir.file("a.m3u")}, &out), 0);
    EXPECT_EQ(out,
              "{\"entries\": [\n"
              "  {\"artist\": \"Queen\", \"title\": \"\\\"Bohemian\\\" Rhapsody \", \"path\": \"" +
                  dir.path() +
                  "/sub/q.mp3\", \"duration_ms\": 185000},\n"
                  "  {\"artist\": \"Кино \", \"title\": \"\", \"path\": \"/k.mp3\", "
                  "\"duration_ms\": 0}\n"
                  "], \"total_seconds\": 185}\n");
}

TEST_F(M3uCommandTest, MissingFileFailsAndBadArgumentsAreRefused) {
    std::string out;
    EXPECT_EQ(run({dir.file("none.m3u")}, &out), 1);
    EXPECT_EQ(out, "");
    // Exit code 2 marks a bad command line (no file, an unknown option, or two files), kept apart
    // from 1 for a file that cannot be read.
    EXPECT_EQ(run({}, &out), 2);
    EXPECT_EQ(run({"--xml", dir.file("a.m3u")}, &out), 2);
    EXPECT_EQ(run({dir.file("a.m3u"), dir.file("a.m3u")}, &out), 2);
}

// A playlist that is there but cannot be read is no empty playlist: the command says why and
// fails. A pipe named like a playlist is refused at once instead of waited on.
TEST_F(M3uCommandTest, AFileThatCannotBeReadFailsWithTheReason) {
    std::string out;
    std::filesystem::create_directory(dir.file("folder.m3u"));
    EXPECT_EQ(run({dir.file("folder.m3u")}, &out), 1);
    EXPECT_EQ(out, "");

    test::makeNamedPipe(dir.file("pipe.m3u"));
    int code = 0;
    EXPECT_TRUE(test::returnsWithoutWaiting(dir.file("pipe.m3u"),
                                            [&] { code = run({dir.file("pipe.m3u")}, &out); }));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "");
}

// Given as a relative path, the playlist's relative entries still come out absolute.
TEST_F(M3uCommandTest, ARelativePlaylistPathGivesAbsoluteEntries) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::string out;
    const int code = run({"a.m3u"}, &out);
    // The working directory is restored before any ASSERT can end the test, so a failure cannot
    // leave later tests running in the temporary folder.
    std::filesystem::current_path(before);
    ASSERT_EQ(code, 0);
    // canonical is used because the program resolves the relative name from the working directory,
    // whose path can differ from dir.path() through symbolic links.
    EXPECT_EQ(out.substr(0, out.find('\n')), "1\tQueen\t\"Bohemian\" Rhapsody \t" +
                                                 std::filesystem::canonical(dir.path()).string() +
                                                 "/sub/q.mp3\t185000");
}

}  // namespace
}  // namespace noctiva::playlists
