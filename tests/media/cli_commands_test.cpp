// The info and tag commands of noctiva-cli, run as a program.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "media/id3v1.hpp"
#include "media_test_support.hpp"
#include "support/fixtures.hpp"
#include "support/named_pipe.hpp"

namespace noctiva::media {
namespace {

using testing::id3v1Block;
using testing::readBytes;
using testing::writeBytes;

// noctiva-cli is built beside the test programs: <build>/src/cli/noctiva-cli.
std::string cliPath() {
    const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return (build / "src" / "cli" / "noctiva-cli").string();
}

class CliCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(cliPath())) << "build noctiva-cli first: " << cliPath();
    }
    int run(std::vector<std::string> args, std::string* out = nullptr) {
        args.insert(args.begin(), cliPath());
        return test::runProgram(args, out);
    }
    test::TempDir dir;
    const std::string audio = std::string(2000, '\x33');
};

TEST_F(CliCommandsTest, InfoJsonHasOneObjectPerFileEvenUnreadable) {
    writeBytes(dir.file("a.mp3"),
               audio + id3v1Block("Title \"q\"", "Artist", "Album", "2020", "advert  ", 13));
    std::string out;
    ASSERT_EQ(run({"info", "--json", dir.file("a.mp3"), dir.file("missing.wav")}, &out), 0);
    EXPECT_NE(out.find("\"display_name\": \"Artist - Title \\\"q\\\"\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"comment\": \"advert\""), std::string::npos);
    EXPECT_NE(out.find("\"genre\": \"Pop\""), std::string::npos);
    EXPECT_NE(out.find("\"tag_found\": true"), std::string::npos);
    EXPECT_NE(
        out.find("\"display_name\": \"missing\", \"duration_ms\": 0, \"time_text\": \"??:??\""),
        std::string::npos)
        << out;
    EXPECT_EQ(out.front(), '[');
    EXPECT_EQ(std::count(out.begin(), out.end(), '{'), 2);

    EXPECT_EQ(run({"info"}), 2);
    EXPECT_EQ(run({"info", "--bogus", dir.file("a.mp3")}), 2);
}

TEST_F(CliCommandsTest, TagWritesKeepsAndRefuses) {
    const std::string mp3 = dir.file("a.mp3");
    writeBytes(mp3, audio + id3v1Block("Old", "Keep me", "", "", "", 17));
    ASSERT_EQ(run({"tag", "--title", "Новый", "--comment", "", "--genre", "none", mp3}), 0);
    TagRecord record;
    ASSERT_TRUE(ReadListTag(mp3, record));
    EXPECT_EQ(record.titleText(), "Новый");
    EXPECT_EQ(record.artistText(), "Keep me");
    EXPECT_EQ(std::string(record.comment, 2), std::string(" \0", 2));  // emptied as a space
    EXPECT_EQ(static_cast<std::uint8_t>(readBytes(mp3).back()), 255);

    EXPECT_EQ(run({"tag", "--genre", "no such genre", mp3}), 2);
    EXPECT_EQ(run({"tag", mp3}), 2);
    EXPECT_EQ(run({"tag", "--remove", "--title", "x", mp3}), 2);

    ASSERT_EQ(run({"tag", "--remove", mp3}), 0);
    EXPECT_EQ(readBytes(mp3), audio);

    // A read-only file is answered no and left alone; a WMA file is refused; either makes the
    // exit code 1 while the other files are still written.
    const std::string ro = dir.file("ro.wav");
    writeBytes(ro, audio);
    ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
    writeBytes(dir.file("a.wma"), audio);
    EXPECT_EQ(run({"tag", "--artist", "Station", ro, dir.file("a.wma"), mp3}), 1);
    EXPECT_EQ(readBytes(ro), audio);
    EXPECT_EQ(readBytes(mp3).size(), audio.size() + 128);
}

// A pipe named like an audio file has no writer: reading it would wait for ever. info shows it
// as unreadable and tag refuses it, both at once.
TEST_F(CliCommandsTest, APipeNamedLikeAnAudioFileIsRefusedAtOnce) {
    struct Case {
        std::vector<std::string> args;
        const char* pipe;
        int code;
    };
    for (const Case& c :
         {Case{{"info", "--json"}, "p.mp3", 0}, Case{{"info"}, "p.ogg", 0},
          Case{{"tag", "--title", "T"}, "p.ogg", 1}, Case{{"tag", "--title", "T"}, "p.mp3", 1}}) {
        SCOPED_TRACE(c.args[0] + " " + c.pipe);
        const std::string pipe = dir.file(c.pipe);
        test::makeNamedPipe(pipe);
        std::vector<std::string> args = c.args;
        args.push_back(pipe);
        int code = -1;
        std::string out;
        EXPECT_TRUE(test::returnsWithoutWaiting(pipe, [&] { code = run(args, &out); }));
        EXPECT_EQ(code, c.code);
        std::filesystem::remove(pipe);
    }
}

}  // namespace
}  // namespace noctiva::media
