// noctiva-cli render with loudness levelling: tracks of different loudness come out at the
// target, and no track is lifted above the peak ceiling.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "audio/loudness_meter.hpp"
#include "support/fixtures.hpp"
#include "support/float_wav.hpp"

namespace noctiva::automation {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

std::string cliPath() {
    const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return (build / "src" / "cli" / "noctiva-cli").string();
}

// A stereo 997 Hz sine whose peak level, in dBFS, is its loudness in LUFS; `burst` seconds at
// the start play at `burstDbfs` instead.
std::vector<float> sine(double dbfs, double seconds, double burst = 0, double burstDbfs = 0) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double level = static_cast<double>(i) < burst * kRate ? burstDbfs : dbfs;
        const double v =
            std::pow(10.0, level / 20) * std::sin(2 * kPi * 997 * static_cast<double>(i) / kRate);
        out[2 * i] = out[2 * i + 1] = static_cast<float>(v);
    }
    return out;
}

class CliLoudness : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(cliPath())) << "build noctiva-cli first: " << cliPath();
    }

    std::string Playlist(const std::vector<std::string>& files) {
        std::string text = "#EXTM3U\r\n";
        for (const auto& f : files) {
            text += "#EXTINF:6,Artist - Title\r\n" + f + "\r\n";
        }
        noctiva::test::writeFile(dir_.file("list.m3u"), text);
        return dir_.file("list.m3u");
    }

    // Renders the list; returns the output, or none when the program failed.
    std::optional<noctiva::test::WavData> Render(std::vector<std::string> extra,
                                                 const std::string& playlist) {
        std::vector<std::string> args = {cliPath(),       "render", "--home", dir_.file("home"),
                                         "--max-seconds", "60",     "-o",     dir_.file("out.wav")};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(playlist);
        std::string out;
        if (noctiva::test::runProgram(args, &out) != 0) {
            ADD_FAILURE() << out;
            return std::nullopt;
        }
        noctiva::test::WavData wav;
        EXPECT_TRUE(noctiva::test::readWav(dir_.file("out.wav"), wav));
        return wav;
    }

    // The loudness and true peak of the output between two times, measured as a file.
    audio::LoudnessMeasure Measure(const noctiva::test::WavData& wav, double fromS, double toS) {
        const auto from = static_cast<std::size_t>(fromS * wav.sampleRate) * 2;
        const auto to = static_cast<std::size_t>(toS * wav.sampleRate) * 2;
        const std::vector<float> part(wav.samples.begin() + static_cast<long>(from),
                                      wav.samples.begin() + static_cast<long>(to));
        const std::string path =
            noctiva::test::writeFloatWav(dir_.file("part.wav"), wav.sampleRate, 2, part);
        const audio::LoudnessResult result = audio::MeasureLoudness(path);
        EXPECT_EQ(result.status, audio::MeasureStatus::Ok);
        return result.measure;
    }

    noctiva::test::TempDir dir_;
};

// Two tracks 12 dB apart, one after the other (6 s each): off, they stay apart; with a target,
// from the command line or from the profile, both come out at it.
TEST_F(CliLoudness, TracksComeOutAtTheTarget) {
    const std::string list =
        Playlist({noctiva::test::writeFloatWav(dir_.file("loud.wav"), kRate, 2, sine(-10, 6)),
                  noctiva::test::writeFloatWav(dir_.file("quiet.wav"), kRate, 2, sine(-22, 6))});
    std::filesystem::create_directories(dir_.file("home"));
    noctiva::test::writeFile(dir_.file("home/level.prf"),
                             "[Loudness]\r\nEnabled=1\r\nTarget=-20\r\n");
    struct Case {
        std::vector<std::string> args;
        double first, second;
    };
    const Case cases[] = {
        {{}, -10, -22},
        {{"--loudness", "-16"}, -16, -16},
        {{"--profile", dir_.file("home/level.prf")}, -20, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "off" : c.args[0]);
        const auto wav = Render(c.args, list);
        ASSERT_TRUE(wav);
        ASSERT_GT(wav->frames(), static_cast<std::size_t>(11 * kRate));
        // Each track's middle, clear of the transition between them.
        EXPECT_NEAR(Measure(*wav, 0.5, 5.5).lufs, c.first, 0.5);
        EXPECT_NEAR(Measure(*wav, 6.5, 11.0).lufs, c.second, 0.5);
    }
    // The measurements were kept for the next run, which comes out the same to the bit: a
    // track read from the cache plays at the gain it got when it was just measured.
    ASSERT_TRUE(std::filesystem::exists(dir_.file("home/Cache/Loudness.txt")));
    std::filesystem::remove(dir_.file("home/Cache/Loudness.txt"));
    const auto fresh = Render({"--loudness", "-16"}, list);
    ASSERT_TRUE(std::filesystem::exists(dir_.file("home/Cache/Loudness.txt")));
    const auto cached = Render({"--loudness", "-16"}, list);
    ASSERT_TRUE(fresh && cached);
    EXPECT_TRUE(fresh->samples == cached->samples);
}

// A quiet track with a loud burst would need about +8 dB to reach the target; it gets only what
// keeps its true peak below -1 dBTP.
TEST_F(CliLoudness, ThePeakCeilingHolds) {
    const std::string list = Playlist(
        {noctiva::test::writeFloatWav(dir_.file("peaky.wav"), kRate, 2, sine(-30, 8, 0.1, -6))});
    const auto wav = Render({"--loudness", "-16"}, list);
    ASSERT_TRUE(wav);
    const audio::LoudnessMeasure out = Measure(*wav, 0.0, 7.5);
    EXPECT_LE(out.truePeakDbtp, -1.0 + 0.05);
    EXPECT_GE(out.truePeakDbtp, -1.5);  // lifted as far as the ceiling allows, not left as it was
    float samplePeak = 0;
    for (float s : wav->samples) {
        samplePeak = std::max(samplePeak, std::fabs(s));
    }
    EXPECT_LE(20 * std::log10(samplePeak), -1.0 + 0.05);
}

TEST_F(CliLoudness, TargetOutsideItsRangeIsRefused) {
    const std::string list =
        Playlist({noctiva::test::writeFloatWav(dir_.file("t.wav"), kRate, 2, sine(-20, 1))});
    for (const char* bad : {"-5", "-31", "loud", ""}) {
        SCOPED_TRACE(bad);
        std::string out;
        EXPECT_EQ(noctiva::test::runProgram({cliPath(), "render", "--home", dir_.file("home"),
                                             "--loudness", bad, "-o", dir_.file("out.wav"), list},
                                            &out),
                  2);
        EXPECT_FALSE(std::filesystem::exists(dir_.file("out.wav")));
    }
}

TEST_F(CliLoudness, InfoShowsLoudnessAndTruePeak) {
    const std::string tone =
        noctiva::test::writeFloatWav(dir_.file("tone.wav"), kRate, 2, sine(-14.2, 3));
    noctiva::test::writeFile(dir_.file("junk.mp3"), std::string(3000, 'j'));
    std::string table;
    ASSERT_EQ(noctiva::test::runProgram({cliPath(), "info", tone}, &table), 0);
    EXPECT_NE(table.find("LOUDNESS"), std::string::npos) << table;
    EXPECT_NE(table.find("-14.2 LUFS, true peak -14.2 dBTP"), std::string::npos) << table;

    std::string json;
    ASSERT_EQ(noctiva::test::runProgram({cliPath(), "info", "--json", tone, dir_.file("junk.mp3")},
                                        &json),
              0);
    EXPECT_NE(json.find("\"loudness_lufs\": -14.2, \"true_peak_dbtp\": -14.2}"), std::string::npos)
        << json;
    // What cannot be decoded has no loudness, and says so rather than a number.
    EXPECT_NE(json.find("\"loudness_lufs\": null, \"true_peak_dbtp\": null}"), std::string::npos)
        << json;
}

}  // namespace
}  // namespace noctiva::automation
