#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "broadcast/air_logger.hpp"
#include "broadcast/air_outputs.hpp"
#include "broadcast_helpers.hpp"

namespace noctiva::broadcast {
namespace {

namespace fs = std::filesystem;
using test::decodeFile;

base::WallTime localTime(int year, int month, int day, int hour, int minute, int second) {
    base::LocalTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return base::fromLocalTime(t);
}

// The air rendered offline across an hour boundary, logged, decoded again: the two files
// together are the render, and the first ends on the boundary's frame.
class LoggerAcrossHour : public ::testing::TestWithParam<Codec> {};

TEST_P(LoggerAcrossHour, TwoFilesJoinExactlyOnTheBoundary) {
    constexpr int kRate = 44100;
    noctiva::test::TempDir dir;
    audio::AudioSystem system;
    ASSERT_TRUE(system.init(audio::DeviceSettings{audio::Backend::Offline, 1, kRate, 30}));
    test::ToneStream tone;
    tone.open(system);

    const base::WallTime start = localTime(2026, 3, 14, 10, 59, 58);
    base::VirtualClock clock(start);
    std::vector<float> rendered;
    {
        AirOutputSettings settings;
        settings.logger = LoggerSettings{dir.path() + "/Logger/", GetParam(), 192, 31};
        AirOutputs outputs(system, clock, settings, false);
        outputs.anchor(0, start);
        std::vector<float> block(1000 * 2);
        // 4 s in blocks that do not divide the boundary, the tone changing on the way so that a
        // misplaced or doubled stretch cannot line up by chance.
        for (int i = 0; i < 4 * kRate / 1000; ++i) {
            tone.frequency = 300 + 50 * (i / 40);
            ASSERT_TRUE(system.render(block.data(), 1000));
            rendered.insert(rendered.end(), block.begin(), block.end());
            clock.advanceUs(1000LL * 1000000 / kRate);
            outputs.pump();
        }
        EXPECT_EQ(outputs.status().tapDroppedFrames, 0u);
    }
    const std::string ext = codecExtension(GetParam());
    const std::string first = dir.path() + "/Logger/2026-03-14_10" + ext;
    const std::string second = dir.path() + "/Logger/2026-03-14_11" + ext;
    ASSERT_TRUE(fs::exists(first));
    ASSERT_TRUE(fs::exists(second));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() + "/Logger"), {}), 2);

    const std::vector<float> a = decodeFile(first);
    const std::vector<float> b = decodeFile(second);
    EXPECT_EQ(a.size(), static_cast<std::size_t>(2 * 2 * kRate));
    EXPECT_EQ(a.size() + b.size(), rendered.size());
    std::vector<float> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    // Lossy, so close rather than equal; a frame lost or doubled anywhere puts the tone out of
    // phase and the difference near the full swing of 0.8.
    EXPECT_LT(test::maxDifference(joined, rendered, 2 * 4096), 0.1f);
    // Around the cut itself.
    std::vector<float> cut(joined.begin() + 2 * (2 * kRate - 2000),
                           joined.begin() + 2 * (2 * kRate + 2000));
    std::vector<float> expected(rendered.begin() + 2 * (2 * kRate - 2000),
                                rendered.begin() + 2 * (2 * kRate + 2000));
    EXPECT_LT(test::maxDifference(cut, expected), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Codecs, LoggerAcrossHour, ::testing::Values(Codec::Vorbis, Codec::Mp3),
                         [](const auto& info) { return std::string(codecName(info.param)); });

TEST(AirLogger, LostFramesAreFilledWithSilenceAndTheHourStaysOnTime) {
    constexpr int kRate = 8000;
    noctiva::test::TempDir dir;
    const base::WallTime start = localTime(2026, 3, 14, 10, 59, 59);
    {
        AirLogger logger({dir.path() + "/", Codec::Vorbis, 64, 0}, kRate);
        logger.anchor(0, start);
        std::vector<audio::StereoFrame> ones(kRate / 2, audio::StereoFrame{0.5f, 0.5f});
        logger.write(ones.data(), ones.size(), 0);
        // Half a second missing, then a second of sound across the boundary.
        std::vector<audio::StereoFrame> more(kRate, audio::StereoFrame{0.5f, 0.5f});
        logger.write(more.data(), more.size(), kRate);
        EXPECT_TRUE(logger.error().empty()) << logger.error();
    }
    const std::vector<float> a = decodeFile(dir.path() + "/2026-03-14_10.ogg", kRate);
    const std::vector<float> b = decodeFile(dir.path() + "/2026-03-14_11.ogg", kRate);
    EXPECT_EQ(a.size(), static_cast<std::size_t>(2 * kRate));
    EXPECT_EQ(b.size(), static_cast<std::size_t>(2 * kRate));
    // The lost stretch is silent.
    EXPECT_LT(std::fabs(a[2 * (kRate * 3 / 4)]), 0.05f);
}

TEST(AirLogger, RestartWithinTheHourKeepsTheEarlierFile) {
    noctiva::test::TempDir dir;
    const base::WallTime start = localTime(2026, 3, 14, 9, 10, 0);
    std::vector<audio::StereoFrame> frames(8000, audio::StereoFrame{0.1f, 0.1f});
    for (int run = 0; run < 2; ++run) {
        AirLogger logger({dir.path() + "/", Codec::Mp3, 64, 0}, 8000);
        logger.anchor(0, start);
        logger.write(frames.data(), frames.size(), 0);
    }
    EXPECT_TRUE(fs::exists(dir.path() + "/2026-03-14_09.mp3"));
    EXPECT_TRUE(fs::exists(dir.path() + "/2026-03-14_09 (2).mp3"));
}

TEST(AirLogger, UnwritableFolderIsReportedAndNothingElseHappens) {
    noctiva::test::TempDir dir;
    noctiva::test::writeFile(dir.file("blocker"), "x");
    AirLogger logger({dir.file("blocker") + "/Logger/", Codec::Vorbis, 64, 0}, 8000);
    logger.anchor(0, localTime(2026, 3, 14, 9, 0, 0));
    std::vector<audio::StereoFrame> frames(800);
    logger.write(frames.data(), frames.size(), 0);
    EXPECT_FALSE(logger.error().empty());
    EXPECT_TRUE(logger.currentFile().empty());
}

TEST(AirLogger, FileNamesAreReadBackAndOthersAreNotTaken) {
    struct Case {
        const char* name;
        bool logger;
        int hour;
    };
    const Case cases[] = {
        {"2026-12-13_07.ogg", true, 7},
        {"2026-12-13_23.mp3", true, 23},
        {"2026-12-13_07 (2).ogg", true, 7},
        {"2026-12-13_24.ogg", false, 0},
        {"2026-12-13_07.wav", false, 0},
        {"2026-12-13_07 (x).ogg", false, 0},
        {"notes.ogg", false, 0},
        {"2026-12-13_07.ogg.bak", false, 0},
    };
    for (const Case& c : cases) {
        const auto hour = loggerFileHour(c.name);
        EXPECT_EQ(hour.has_value(), c.logger) << c.name;
        if (hour) {
            EXPECT_EQ(hour->hour, c.hour) << c.name;
            EXPECT_EQ(loggerFileStem(*hour), std::string(c.name).substr(0, 13));
        }
    }
}

TEST(AirLogger, RetentionDeletesOnlyOldLoggerFiles) {
    noctiva::test::TempDir dir;
    const char* names[] = {"2026-03-10_08.ogg", "2026-03-11_23 (2).mp3", "2026-03-12_10.ogg",
                           "2026-03-14_09.mp3", "2026-03-01_00.txt",     "keep me.ogg"};
    for (const char* name : names) {
        noctiva::test::writeFile(dir.file(name), "data");
    }
    AirLogger logger({dir.path() + "/", Codec::Vorbis, 64, 2}, 8000);
    // Two days kept before 2026-03-14 10:00: the hour 2026-03-12 10:00 still counts.
    logger.removeOldFiles(localTime(2026, 3, 14, 10, 0, 0));
    EXPECT_FALSE(fs::exists(dir.file("2026-03-10_08.ogg")));
    EXPECT_FALSE(fs::exists(dir.file("2026-03-11_23 (2).mp3")));
    EXPECT_TRUE(fs::exists(dir.file("2026-03-12_10.ogg")));
    EXPECT_TRUE(fs::exists(dir.file("2026-03-14_09.mp3")));
    EXPECT_TRUE(fs::exists(dir.file("2026-03-01_00.txt")));
    EXPECT_TRUE(fs::exists(dir.file("keep me.ogg")));
}

}  // namespace
}  // namespace noctiva::broadcast
