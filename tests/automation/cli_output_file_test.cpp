// Where noctiva-cli render puts its output file: through a symbolic link, beside a name at the
// file system's limit, and never over a file marked read-only.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "playout_fixture.hpp"
#include "support/fixtures.hpp"

namespace noctiva::automation {
namespace {

namespace fs = std::filesystem;

// Resolves the running test binary through /proc/self/exe, climbs two folders to the build root
// and appends src/cli/noctiva-cli, so it works only where /proc exists.
std::string cliPath() {
    const auto build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    return (build / "src" / "cli" / "noctiva-cli").string();
}

class CliOutputFile : public ::testing::Test {
  protected:
    // Stops the test if the CLI is not built, then writes a 0.3 s constant-level track at 0.1 and
    // a one-entry M3U with CRLF lines that points to it.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(cliPath())) << "build noctiva-cli first: " << cliPath();
        const std::string track = test::WriteLevelWav(dir_.file("t.wav"), 0.1f, 0.3);
        noctiva::test::writeFile(dir_.file("list.m3u"),
                                 "#EXTM3U\r\n#EXTINF:1,A - B\r\n" + track + "\r\n");
    }
    // Runs the CLI with a home folder inside the temporary folder and a 5 s limit, so a render
    // that never ends still stops; returns the exit code.
    int Render(const std::string& out) {
        return noctiva::test::runProgram({cliPath(), "render", "--home", dir_.file("home"),
                                          "--max-seconds", "5", "-o", out, dir_.file("list.m3u")});
    }
    // Counts the direct entries of a folder, to show that only the output itself was left there.
    std::size_t Entries(const std::string& folder) const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    noctiva::test::TempDir dir_;
};

TEST_F(CliOutputFile, ALinkIsWrittenThroughAndStaysALink) {
    fs::create_directory(dir_.file("renders"));
    noctiva::test::writeFile(dir_.file("renders/air.wav"), "old");
    // A relative target resolves against the link's own folder, so air.wav points into renders/.
    fs::create_symlink("renders/air.wav", dir_.file("air.wav"));
    ASSERT_EQ(Render(dir_.file("air.wav")), 0);
    EXPECT_TRUE(fs::is_symlink(dir_.file("air.wav")));
    noctiva::test::WavData wav;
    ASSERT_TRUE(noctiva::test::readWav(dir_.file("renders/air.wav"), wav));
    EXPECT_GT(wav.frames(), 0u);
    // A count of one means the target was replaced with no extra file left beside it.
    EXPECT_EQ(Entries(dir_.file("renders")), 1u);
}

TEST_F(CliOutputFile, ANameAtTheLimitIsWritten) {
    fs::create_directory(dir_.file("out"));
    // 251 characters plus ".wav" make 255 bytes, the common limit for a single file name.
    const std::string out = dir_.file("out/" + std::string(251, 'r') + ".wav");
    ASSERT_EQ(Render(out), 0);
    noctiva::test::WavData wav;
    ASSERT_TRUE(noctiva::test::readWav(out, wav));
    EXPECT_EQ(Entries(dir_.file("out")), 1u);
}

// No write bit: refused even for root, whom permissions do not stop.
TEST_F(CliOutputFile, AReadOnlyFileIsLeftAsItIs) {
    const std::string out = dir_.file("kept.wav");
    noctiva::test::writeFile(out, "keep me");
    // 0444 gives read permission to everyone and write permission to no one.
    ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
    EXPECT_EQ(Render(out), 1);
    std::string content;
    ASSERT_TRUE(base::readWholeFile(out, content));
    EXPECT_EQ(content, "keep me");
}

}  // namespace
}  // namespace noctiva::automation
