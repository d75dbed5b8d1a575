#include <filesystem>
#include <optional>

#include <unistd.h>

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

// A tmpfs of 64 KiB mounted for the test (root only), unmounted afterwards.
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& folder) : folder_(folder) {
        mounted_ =
            ::geteuid() == 0 && noctiva::test::runProgram({"mount", "-t", "tmpfs", "-o", "size=64k",
                                                           "tmpfs", folder}) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            noctiva::test::runProgram({"umount", folder_});
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::string folder_;
    bool mounted_ = false;
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The logger's disk is full during a render (a 64 KiB tmpfs when the test may mount one, else
// the hour's file is a link to /dev/full, which refuses every write as a full disk does): the
// render says so once, leaves no empty files, and fails.
TEST(CliLogger, RenderOnAFullDiskSaysSoOnceAndFails) {
    ASSERT_TRUE(fs::exists(cliPath())) << cliPath();
    noctiva::test::TempDir dir;
    noctiva::test::ToneSpec tone;
    tone.frequency = 523;
    tone.seconds = 10;
    tone.sampleRate = 22050;
    const std::string track = noctiva::test::makeTone(dir.file("tone.wav"), tone);
    noctiva::test::writeFile(dir.file("list.m3u"),
                             "#EXTM3U\r\n#EXTINF:10,A - B\r\n" + track + "\r\n");
    const std::string log = dir.file("log");
    fs::create_directory(log);
    const SmallDisk disk(log);
    if (!disk.mounted()) {
        fs::create_symlink("/dev/full", log + "/2026-05-01_22.mp3");
    }
    std::vector<std::string> argv{"/bin/sh",
                                  "-c",
                                  "\"$0\" \"$@\" 2>&1",
                                  cliPath(),
                                  "render",
                                  "--home",
                                  dir.file("home"),
                                  "--start",
                                  "2026-05-01 22:10:00",
                                  "--rate",
                                  "22050",
                                  "--repeat-list",
                                  "--max-seconds",
                                  "150",
                                  "--logger",
                                  log,
                                  "--logger-codec",
                                  "mp3",
                                  "-o",
                                  dir.file("out.wav"),
                                  dir.file("list.m3u")};
    std::string output;
    EXPECT_EQ(noctiva::test::runProgram(argv, &output), 1) << output;
    EXPECT_EQ(count(output, "No space left on device"), 1u) << output;
    EXPECT_EQ(count(output, "the air logger's record is incomplete"), 1u) << output;
    // The WAV itself was written whole.
    EXPECT_GT(fs::file_size(dir.file("out.wav")), 150u * 22050 * 8);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(log)) {
        names.push_back(entry.path().filename().string());
        if (entry.is_regular_file() && !entry.is_symlink()) {
            EXPECT_GT(entry.file_size(), 0u) << names.back();
        }
    }
    EXPECT_EQ(names, std::vector<std::string>{"2026-05-01_22.mp3"});
    if (disk.mounted()) {
        // What fitted is there, and plays.
        const std::vector<float> kept = test::decodeFile(log + "/2026-05-01_22.mp3", 22050);
        EXPECT_GT(kept.size(), 2u * 22050);
    } else {
        EXPECT_TRUE(fs::is_symlink(log + "/2026-05-01_22.mp3"));
    }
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
