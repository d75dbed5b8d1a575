#include <filesystem>

#include <gtest/gtest.h>

#include "broadcast_helpers.hpp"
#include "support/fixtures.hpp"

namespace noctiva::broadcast {
namespace {

namespace fs = std::filesystem;

std::string cliPath() {
    const auto build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    return (build / "src" / "cli" / "noctiva-cli").string();
}

// A render across an hour with --logger: the two hour files hold the render, frame for frame.
TEST(CliLogger, RenderAcrossAnHourFillsTwoFilesThatMakeUpTheWav) {
    ASSERT_TRUE(fs::exists(cliPath())) << cliPath();
    noctiva::test::TempDir dir;
    noctiva::test::ToneSpec tone;
    tone.frequency = 523;
    tone.seconds = 4;
    const std::string track = noctiva::test::makeTone(dir.file("tone.wav"), tone);
    noctiva::test::writeFile(dir.file("list.m3u"),
                             "#EXTM3U\r\n#EXTINF:4,A - B\r\n" + track + "\r\n");
    std::string output;
    ASSERT_EQ(noctiva::test::runProgram(
                  {cliPath(), "render", "--home", dir.file("home"), "--start",
                   "2026-05-01 22:59:57", "--logger", dir.file("log"), "--logger-codec", "mp3",
                   "-o", dir.file("out.wav"), dir.file("list.m3u")},
                  &output),
              0)
        << output;
    const std::vector<float> rendered = test::decodeFile(dir.file("out.wav"));
    const std::vector<float> a = test::decodeFile(dir.file("log/2026-05-01_22.mp3"));
    const std::vector<float> b = test::decodeFile(dir.file("log/2026-05-01_23.mp3"));
    EXPECT_EQ(a.size(), static_cast<std::size_t>(2 * 3 * 44100));
    EXPECT_EQ(a.size() + b.size(), rendered.size());
    std::vector<float> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    EXPECT_LT(test::maxDifference(joined, rendered, 2 * 4096), 0.1f);
}

TEST(CliLogger, BadAirOptionsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {{"play", "--stream", "http://host/live", "x.m3u"}, "icecast://"},
        {{"play", "--stream", "icecast://source:secret@host/live", "x.m3u"}, "password"},
        {{"play", "--stream", "icecast://host/live", "x.m3u"}, "--stream-password-file"},
        {{"play", "--stream-bitrate", "1000", "x.m3u"}, "32 to 320"},
        {{"play", "--stream-codec", "aac", "x.m3u"}, "mp3, vorbis or opus"},
        {{"render", "--logger-codec", "opus", "-o", "o.wav", "x.m3u"}, "vorbis or mp3"},
        {{"render", "--stream", "icecast://host/live", "-o", "o.wav", "x.m3u"}, "unknown option"},
    };
    for (const Case& c : cases) {
        // The reason is written to standard error.
        std::vector<std::string> argv{"/bin/sh", "-c", "\"$0\" \"$@\" 2>&1", cliPath()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string output;
        EXPECT_EQ(noctiva::test::runProgram(argv, &output), 2) << c.args[1] << " " << c.args[2];
        EXPECT_NE(output.find(c.reason), std::string::npos)
            << c.args[1] << " " << c.args[2] << ": " << output;
    }
}

}  // namespace
}  // namespace noctiva::broadcast
