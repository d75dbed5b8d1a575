#include "config/loudness_cache.hpp"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

namespace noctiva::config {
namespace {

class LoudnessCacheTest : public ::testing::Test {
  protected:
    std::string cacheFile() const { return loudnessCachePath(dir_.path() + "/"); }
    test::TempDir dir_;
};

TEST_F(LoudnessCacheTest, EntriesComeBackForTheSameVersionOfTheFile) {
    LoudnessCache cache;
    const FileStamp stamp{1234, 1700000000123456789};
    const std::string odd = "/music/Группа\t- Песня #1.mp3";
    ASSERT_TRUE(cache.Store("/music/a.mp3", stamp, {-14.236, -0.81}));
    ASSERT_TRUE(cache.Store(odd, stamp, {-9.0, 0.5}));
    ASSERT_TRUE(cache.Store(
        "/music/silence.wav", stamp,
        {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}));
    ASSERT_TRUE(cache.Save(cacheFile()).ok());  // creates Cache/

    LoudnessCache loaded;
    ASSERT_EQ(loaded.Load(cacheFile()), "");
    EXPECT_EQ(loaded.size(), 3u);
    const auto a = loaded.Find("/music/a.mp3", stamp);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->lufs, -14.24, 1e-9);
    EXPECT_NEAR(a->truePeakDbtp, -0.81, 1e-9);
    ASSERT_TRUE(loaded.Find(odd, stamp));
    EXPECT_EQ(loaded.Find(odd, stamp)->lufs, -9.0);
    const auto silence = loaded.Find("/music/silence.wav", stamp);
    ASSERT_TRUE(silence);
    EXPECT_TRUE(std::isinf(silence->lufs) && silence->lufs < 0);

    // Another size or modification time is another version of the file: not measured.
    EXPECT_FALSE(loaded.Find("/music/a.mp3", FileStamp{1235, stamp.mtimeNs}));
    EXPECT_FALSE(loaded.Find("/music/a.mp3", FileStamp{1234, stamp.mtimeNs + 1}));
    EXPECT_FALSE(loaded.Find("/music/b.mp3", stamp));

    // A path with a line break would break the file's lines: it is not kept.
    EXPECT_FALSE(loaded.Store("/music/two\nlines.mp3", stamp, {-10, -1}));
    EXPECT_EQ(loaded.size(), 3u);
}

// The cache is only a cache: a damaged file is set aside whole (any of its numbers may be
// wrong), the reason is told, and every track is measured again.
TEST_F(LoudnessCacheTest, DamagedFileIsIgnoredWithAReason) {
    const std::string header = "# noctiva loudness 1\n";
    const std::string good = "-14.00\t-1.00\t10\t20\t/a.mp3\n";
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"another format", "something else\n" + good},
        {"cut short", header + good + "-12.00\t-1.0"},
        {"not a number", header + good + "loud\t-1.00\t10\t20\t/b.mp3\n"},
        {"no path", header + "-14.00\t-1.00\t10\t20\t\n"},
        {"missing field", header + "-14.00\t-1.00\t20\t/b.mp3\n"},
        {"binary junk", std::string("\0\1\2\3", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(dir_.path() + "/Cache");
        test::writeFile(cacheFile(), c.content);
        LoudnessCache cache;
        ASSERT_TRUE(cache.Store("/old.mp3", {1, 1}, {-20, -3}));
        const std::string reason = cache.Load(cacheFile());
        EXPECT_NE(reason, "");
        EXPECT_NE(reason.find(cacheFile()), std::string::npos) << reason;
        EXPECT_EQ(cache.size(), 0u);
    }

    // No file yet is no damage.
    std::filesystem::remove(cacheFile());
    LoudnessCache empty;
    EXPECT_EQ(empty.Load(cacheFile()), "");
    EXPECT_EQ(empty.size(), 0u);
}

TEST_F(LoudnessCacheTest, StampFollowsTheFile) {
    const std::string path = dir_.file("track.wav");
    test::writeFile(path, "abc");
    const auto first = stampOf(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 3);
    test::writeFile(path, "abcd");
    EXPECT_EQ(stampOf(path)->size, 4);
    EXPECT_FALSE(stampOf(dir_.file("missing.wav")));
    EXPECT_FALSE(stampOf(dir_.path()));  // a folder is no track
}

}  // namespace
}  // namespace noctiva::config
