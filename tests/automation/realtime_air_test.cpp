// The air in real time, through the sound server that scripts/with-sound-server.sh starts (a null
// sink whose monitor is recorded): `noctiva-cli play` joins tracks as the offline render does.
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/fixtures.hpp"
#include "support/monitor_recording.hpp"

namespace noctiva::automation {
namespace {

using noctiva::test::makeTone;
using noctiva::test::TempDir;
using noctiva::test::ToneSpec;

std::string cliPath() {
    const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return (build / "src" / "cli" / "noctiva-cli").string();
}

// Frames at which the left channel crosses zero upwards.
std::vector<std::size_t> upwardCrossings(const noctiva::test::WavData& wav, std::size_t from,
                                         std::size_t to) {
    std::vector<std::size_t> out;
    const auto c = static_cast<std::size_t>(wav.channels);
    for (std::size_t i = from + 1; i <= to && i < wav.frames(); ++i) {
        if (wav.samples[(i - 1) * c] < 0 && wav.samples[i * c] >= 0) {
            out.push_back(i);
        }
    }
    return out;
}

// A track with no mix or fade point ends, and the next one starts on the frame where it was cut:
// no silence at the join, as in the offline render.
TEST(RealTimeAir, TheNextTrackStartsWhereTheLastOneEnds) {
    if (std::getenv("NOCTIVA_SOUND_SERVER") == nullptr) {
        GTEST_SKIP() << "needs the sound server that scripts/with-sound-server.sh starts";
    }
    TempDir dir;
    constexpr int kRate = 44100;
    const std::string a = makeTone(dir.file("a.wav"), ToneSpec{1000, 1.0, 0.5, kRate, 2, {}});
    const std::string b = makeTone(dir.file("b.wav"), ToneSpec{2000, 1.0, 0.5, kRate, 2, {}});
    noctiva::test::writeFile(dir.file("two.m3u"), "#EXTM3U\r\n#EXTINF:1,A - a\r\n" + a +
                                                      "\r\n#EXTINF:1,B - b\r\n" + b + "\r\n");
    const std::string recording = dir.file("monitor.wav");
    {
        noctiva::test::MonitorRecording monitor(recording, kRate);
        ASSERT_TRUE(monitor.running());
        std::string out;
        ASSERT_EQ(noctiva::test::runProgram(
                      {cliPath(), "play", "--home", dir.file("home"), dir.file("two.m3u")}, &out),
                  0);
        ASSERT_NE(out.find("\"start\", \"index\": 1"), std::string::npos) << out;
        // What was played last is still on its way through the server.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    noctiva::test::WavData wav;
    ASSERT_TRUE(noctiva::test::readWav(recording, wav));
    const noctiva::test::SoundSpan span = noctiva::test::soundSpan(wav);
    ASSERT_LT(span.begin, span.end) << "nothing was heard";

    // The join is where the crossings of the 1000 Hz tone (44 frames apart) give way to those of
    // the 2000 Hz tone (22 frames apart).
    const auto crossings = upwardCrossings(wav, span.begin, span.end);
    std::size_t join = 0;
    for (std::size_t k = 1; k + 2 < crossings.size(); ++k) {
        if (crossings[k + 1] - crossings[k] < 30 && crossings[k + 2] - crossings[k + 1] < 30) {
            join = k;
            break;
        }
    }
    ASSERT_GT(join, 0u) << "the second tone was never heard";
    const std::size_t lastOfA = crossings[join - 1];
    const std::size_t firstOfB = crossings[join];
    ASSERT_GT(lastOfA, span.begin + kRate / 2) << "the first tone was cut short";
    // One period of each tone spans the join; anything beyond that is silence between them.
    const double silenceMs =
        (static_cast<double>(firstOfB - lastOfA) - 44.1 - 22.05) * 1000.0 / kRate;
    EXPECT_LT(silenceMs, 2.0) << "silence at the join";
    std::size_t longestQuiet = 0;
    for (const auto& run : noctiva::test::quietRuns(wav, 1)) {
        if (run.at + run.frames >= lastOfA && run.at <= firstOfB) {
            longestQuiet = std::max(longestQuiet, run.frames);
        }
    }
    EXPECT_LT(longestQuiet, static_cast<std::size_t>(kRate / 500)) << "silence at the join";
}

}  // namespace
}  // namespace noctiva::automation
