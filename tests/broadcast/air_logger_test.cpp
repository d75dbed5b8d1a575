#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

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
        std::vector<audio::StereoFrame> ones(kRate / 2, audio::StereoFrame{0.5f, 0.5f});
        logger.write(ones.data(), ones.size(), 0, start);
        // Half a second missing, then a second of sound across the boundary.
        std::vector<audio::StereoFrame> more(kRate, audio::StereoFrame{0.5f, 0.5f});
        logger.write(more.data(), more.size(), kRate, start + std::chrono::seconds(1));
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
        logger.write(frames.data(), frames.size(), 0, start);
    }
    EXPECT_TRUE(fs::exists(dir.path() + "/2026-03-14_09.mp3"));
    EXPECT_TRUE(fs::exists(dir.path() + "/2026-03-14_09 (2).mp3"));
}

// A moment of air, less than the encoder holds back before its first page: the file is kept, with
// that moment in it (a stream this short decodes padded to the codec's shortest block).
TEST(AirLogger, AirShorterThanTheEncoderHoldsIsKept) {
    noctiva::test::TempDir dir;
    {
        AirLogger logger({dir.path() + "/", Codec::Vorbis, 64, 0}, 8000);
        std::vector<audio::StereoFrame> frames(300, audio::StereoFrame{0.2f, 0.2f});
        logger.write(frames.data(), frames.size(), 0, localTime(2026, 3, 14, 9, 10, 0));
    }
    const std::vector<float> kept = decodeFile(dir.file("2026-03-14_09.ogg"), 8000);
    ASSERT_GE(kept.size(), 2u * 300);
    EXPECT_NEAR(kept[2 * 150], 0.2f, 0.05f);
}

TEST(AirLogger, UnwritableFolderIsReportedAndNothingElseHappens) {
    noctiva::test::TempDir dir;
    noctiva::test::writeFile(dir.file("blocker"), "x");
    AirLogger logger({dir.file("blocker") + "/Logger/", Codec::Vorbis, 64, 0}, 8000);
    std::vector<audio::StereoFrame> frames(800);
    logger.write(frames.data(), frames.size(), 0, localTime(2026, 3, 14, 9, 0, 0));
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

// A disk with `room` bytes left: a write that does not fit takes what fits and fails as a full
// disk does; a file cut back gives its bytes back. The files themselves are real.
class FullDisk final : public LogFileSystem {
  public:
    explicit FullDisk(std::int64_t room) : room_(room) {}

    std::unique_ptr<LogFile> open(const std::string& path, LogOpen how,
                                  std::string& error) override {
        auto file = disk_.open(path, how, error);
        return file ? std::make_unique<File>(*this, std::move(file)) : nullptr;
    }
    void setRoom(std::int64_t bytes) { room_ = bytes; }
    // Writes refused so far.
    int refused() const { return refused_; }

  private:
    class File final : public LogFile {
      public:
        File(FullDisk& disk, std::unique_ptr<LogFile> file) : disk_(disk), file_(std::move(file)) {}
        bool write(const std::uint8_t* data, std::size_t size) override {
            const auto fits = static_cast<std::size_t>(std::max<std::int64_t>(disk_.room_, 0));
            if (size > fits) {
                (void)file_->write(data, fits);
                disk_.room_ -= static_cast<std::int64_t>(fits);
                ++disk_.refused_;
                error_ = "No space left on device";
                return false;
            }
            disk_.room_ -= static_cast<std::int64_t>(size);
            return file_->write(data, size);
        }
        bool seekable() const override { return file_->seekable(); }
        std::int64_t seek(std::int64_t offset, int whence) override {
            return file_->seek(offset, whence);
        }
        std::int64_t size() override { return file_->size(); }
        bool truncate(std::int64_t size) override {
            disk_.room_ += file_->size() - size;
            return file_->truncate(size);
        }

      private:
        FullDisk& disk_;
        std::unique_ptr<LogFile> file_;
    };

    PosixLogFileSystem disk_;
    std::int64_t room_;
    int refused_ = 0;
};

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The RMS of the left channel over frames [from, to) of interleaved stereo.
double level(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += double(stereo[2 * i]) * stereo[2 * i];
    }
    return std::sqrt(sum / double(to - from));
}

// The disk fills 20 s into the hour and has room again at 100 s: one message the whole time,
// nothing said to be recording while nothing is, a retry a minute after the failure into the
// same file, which in the end holds the air from before the failure and from after the retry.
class LoggerOnAFullDisk : public ::testing::TestWithParam<Codec> {};

TEST_P(LoggerOnAFullDisk, RetriesOnceAMinuteIntoTheSameFileWithOneMessage) {
    constexpr int kRate = 8000;
    noctiva::test::TempDir dir;
    const base::WallTime start = localTime(2026, 3, 14, 10, 20, 0);
    const int bitrate = 32;
    FullDisk disk(1 << 24);
    std::set<std::string> errors;
    std::vector<int> refusedAt;  // the seconds of air whose write met the full disk
    std::string recordingFile;
    {
        AirLogger logger({dir.path() + "/", GetParam(), bitrate, 0}, kRate, &disk);
        std::vector<audio::StereoFrame> second(kRate);
        double phase = 0;
        for (int s = 0; s < 200; ++s) {
            // Loud before the disk gets room again, soft after, so the two parts tell apart.
            const float amplitude = s < 100 ? 0.5f : 0.2f;
            for (auto& frame : second) {
                const float v = amplitude * static_cast<float>(std::sin(phase));
                frame = {v, v};
                phase += 2 * M_PI * 440 / kRate;
            }
            if (s == 20) {
                disk.setRoom(300);  // less than a page: the write in progress breaks off
            } else if (s == 100) {
                disk.setRoom(1 << 24);
            }
            const int refusedBefore = disk.refused();
            logger.write(second.data(), second.size(), std::uint64_t(s) * kRate,
                         start + std::chrono::seconds(s));
            if (disk.refused() > refusedBefore) {
                refusedAt.push_back(s);
            }
            if (!logger.error().empty()) {
                errors.insert(logger.error());
                EXPECT_EQ(logger.currentFile(), "") << "said to record at " << s << " s";
            } else if (s > 0) {
                recordingFile = logger.currentFile();
                EXPECT_NE(recordingFile, "") << s;
            }
        }
        EXPECT_EQ(logger.error(), "");
        // About 120 s lost: from the failure (about 20 s in) to the retry a minute after the
        // next one.
        EXPECT_NEAR(double(logger.lostFrames()) / kRate, 120, 3);
        EXPECT_NE(logger.firstFailure().find("No space left on device"), std::string::npos)
            << logger.firstFailure();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.begin()->find("No space left on device"), std::string::npos);
    // The failure, the retry a minute later (still full), and the one after that, which writes.
    ASSERT_EQ(refusedAt.size(), 2u);
    EXPECT_NEAR(refusedAt[0], 20, 2);
    EXPECT_GE(refusedAt[1] - refusedAt[0], 60);

    const std::string name = std::string("2026-03-14_10") + codecExtension(GetParam());
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{name});
    EXPECT_EQ(recordingFile, dir.file(name));
    const std::vector<float> decoded = decodeFile(dir.file(name), kRate);
    const std::size_t frames = decoded.size() / 2;
    // 20 s before the failure and 60 s after the retry, give or take what the encoder held.
    EXPECT_NEAR(double(frames) / kRate, 80, 1.5);
    EXPECT_NEAR(level(decoded, kRate, 15 * kRate), 0.5 / std::sqrt(2), 0.05);
    EXPECT_NEAR(level(decoded, frames - 50 * kRate, frames - kRate), 0.2 / std::sqrt(2), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Codecs, LoggerOnAFullDisk, ::testing::Values(Codec::Vorbis, Codec::Mp3),
                         [](const auto& info) { return std::string(codecName(info.param)); });

// A disk full from the start, or with room for no more than a header: nothing is left behind
// across an hour's end, and the record says it is incomplete.
TEST(AirLogger, DiskFullFromTheStartLeavesNoEmptyFiles) {
    for (const std::int64_t room : {0, 100}) {
        SCOPED_TRACE(room);
        noctiva::test::TempDir dir;
        FullDisk disk(room);
        const base::WallTime start = localTime(2026, 3, 14, 10, 58, 30);
        {
            AirLogger logger({dir.path() + "/", Codec::Vorbis, 32, 0}, 8000, &disk);
            std::vector<audio::StereoFrame> second(8000);
            for (int s = 0; s < 180; ++s) {
                logger.write(second.data(), second.size(), std::uint64_t(s) * 8000,
                             start + std::chrono::seconds(s));
                EXPECT_EQ(logger.currentFile(), "");
            }
            EXPECT_EQ(logger.lostFrames(), 180u * 8000);
            EXPECT_FALSE(logger.firstFailure().empty());
        }
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{});
    }
}

// The device stalls for 12 s (the air's sample clock stands still while the wall clock goes
// on): the cut still falls on the top of the hour, so that hour's file holds 12 s less.
TEST(AirOutputs, HourCutFallsOnTheWallClockAfterADeviceStall) {
    constexpr int kRate = 44100;
    noctiva::test::TempDir dir;
    audio::AudioSystem system;
    ASSERT_TRUE(system.init(audio::DeviceSettings{audio::Backend::Offline, 1, kRate, 30}));
    test::ToneStream tone;
    tone.open(system);
    base::VirtualClock clock(localTime(2026, 3, 14, 10, 59, 40));
    std::vector<float> rendered;
    {
        AirOutputSettings settings;
        settings.logger = LoggerSettings{dir.path() + "/", Codec::Vorbis, 96, 0};
        AirOutputs outputs(system, clock, settings, false);
        std::vector<float> block(2 * kRate / 50);
        for (int i = 0; i < 50 * 20; ++i) {
            if (i == 50 * 5) {
                clock.advanceMs(12000);  // 10:59:45, the device stops taking the air
            }
            tone.frequency = 300 + 20 * (i / 50);
            ASSERT_TRUE(system.render(block.data(), kRate / 50));
            rendered.insert(rendered.end(), block.begin(), block.end());
            clock.advanceMs(20);
            outputs.pump();
        }
    }
    const std::vector<float> a = decodeFile(dir.file("2026-03-14_10.ogg"));
    const std::vector<float> b = decodeFile(dir.file("2026-03-14_11.ogg"));
    // 5 s before the stall and 3 s after it up to 11:00:00.
    EXPECT_NEAR(double(a.size() / 2), 8.0 * kRate, 2);
    EXPECT_EQ(a.size() + b.size(), rendered.size());
}

// What is under an hour file's name decides where the air goes: a pipe is written in place, a
// link's target is written and the link kept, an empty file is used, and a file with something
// in it (an earlier run cut off), a link to one, or a folder are left alone for "(2)".
TEST(AirLogger, WhatIsUnderTheNameIsNeverReplaced) {
    enum class Kind { Fifo, DanglingLink, EmptyFile, FullFile, LinkToFullFile, Folder };
    struct Case {
        const char* name;
        Kind kind;
        const char* airGoesTo;  // relative to the folder
    };
    const Case cases[] = {
        {"pipe", Kind::Fifo, nullptr},
        {"link to a file not there yet", Kind::DanglingLink, "elsewhere/target.ogg"},
        {"empty file", Kind::EmptyFile, "2026-03-14_09.ogg"},
        {"file of an earlier run", Kind::FullFile, "2026-03-14_09 (2).ogg"},
        {"link to such a file", Kind::LinkToFullFile, "2026-03-14_09 (2).ogg"},
        {"folder", Kind::Folder, "2026-03-14_09 (2).ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        noctiva::test::TempDir dir;
        const std::string name = dir.file("2026-03-14_09.ogg");
        fs::create_directory(dir.file("elsewhere"));
        const std::string earlier = "an earlier run's first bytes";
        std::string piped;
        std::thread reader;
        switch (c.kind) {
            case Kind::Fifo:
                ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
                reader = std::thread([&] {
                    std::ifstream in(name, std::ios::binary);
                    piped.assign(std::istreambuf_iterator<char>(in), {});
                });
                break;
            case Kind::DanglingLink:
                fs::create_symlink("elsewhere/target.ogg", name);
                break;
            case Kind::EmptyFile:
                noctiva::test::writeFile(name, "");
                break;
            case Kind::FullFile:
                noctiva::test::writeFile(name, earlier);
                break;
            case Kind::LinkToFullFile:
                noctiva::test::writeFile(dir.file("elsewhere/earlier.ogg"), earlier);
                fs::create_symlink(dir.file("elsewhere/earlier.ogg"), name);
                break;
            case Kind::Folder:
                fs::create_directory(name);
                break;
        }
        if (c.kind == Kind::Fifo) {
            // The reader has to be there before the logger opens the pipe.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        {
            AirLogger logger({dir.path() + "/", Codec::Vorbis, 64, 0}, 8000);
            std::vector<audio::StereoFrame> frames(16000, audio::StereoFrame{0.3f, 0.3f});
            logger.write(frames.data(), frames.size(), 0, localTime(2026, 3, 14, 9, 30, 0));
            EXPECT_EQ(logger.error(), "");
            EXPECT_EQ(logger.currentFile(), c.airGoesTo != nullptr && c.kind != Kind::DanglingLink
                                                ? dir.file(c.airGoesTo)
                                                : name);
        }
        if (reader.joinable()) {
            reader.join();
        }
        // The thing under the name is what it was.
        struct stat st {};
        ASSERT_EQ(::lstat(name.c_str(), &st), 0);
        switch (c.kind) {
            case Kind::Fifo:
                EXPECT_TRUE(S_ISFIFO(st.st_mode));
                EXPECT_EQ(piped.substr(0, 4), "OggS");
                EXPECT_GT(piped.size(), 1000u);
                break;
            case Kind::DanglingLink:
            case Kind::LinkToFullFile:
                EXPECT_TRUE(S_ISLNK(st.st_mode));
                break;
            case Kind::EmptyFile:
            case Kind::FullFile:
                EXPECT_TRUE(S_ISREG(st.st_mode));
                break;
            case Kind::Folder:
                EXPECT_TRUE(S_ISDIR(st.st_mode));
                break;
        }
        if (c.kind == Kind::FullFile) {
            EXPECT_EQ(contentOf(name), earlier);
        }
        if (c.kind == Kind::LinkToFullFile) {
            EXPECT_EQ(contentOf(dir.file("elsewhere/earlier.ogg")), earlier);
        }
        if (c.airGoesTo != nullptr) {
            EXPECT_EQ(decodeFile(dir.file(c.airGoesTo), 8000).size(), 2u * 16000);
        }
    }
}

}  // namespace
}  // namespace noctiva::broadcast
