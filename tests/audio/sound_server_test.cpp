// Plays through a real sound server: the test script starts PulseAudio with a null sink and routes
// ALSA's default device to it; we play two tones through the PortAudio backend and record the
// sink's monitor with parecord.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "support/fixtures.hpp"

extern char** environ;

namespace noctiva::audio {
namespace {

using noctiva::test::makeTone;
using noctiva::test::TempDir;
using noctiva::test::ToneSpec;

// A child process that runs until it is told to stop.
class Child {
  public:
    explicit Child(std::vector<std::string> argv) {
        std::vector<char*> args;
        for (auto& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    ~Child() { stop(); }
    bool running() const { return pid_ > 0; }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGINT);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
};

// Dominant frequency of a window by zero crossings of the left channel.
double frequencyAt(const noctiva::test::WavData& wav, std::size_t from, std::size_t frames) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < from + frames && i < wav.frames(); ++i) {
        const std::size_t c = static_cast<std::size_t>(wav.channels);
        crossings += wav.samples[(i - 1) * c] < 0 && wav.samples[i * c] >= 0;
    }
    return crossings * static_cast<double>(wav.sampleRate) / static_cast<double>(frames);
}

TEST(SoundServer, TwoFilesArriveInOrderWithoutADropout) {
    if (std::getenv("NOCTIVA_SOUND_SERVER") == nullptr) {
        GTEST_SKIP() << "needs the sound server that scripts/with-sound-server.sh starts";
    }
    TempDir dir;
    const std::string a = makeTone(dir.file("a.wav"), ToneSpec{1000, 0.6, 0.5, 44100, 2, {}});
    const std::string b = makeTone(dir.file("b.wav"), ToneSpec{2000, 0.6, 0.5, 44100, 2, {}});
    const std::string recording = dir.file("monitor.wav");

    AudioSystem system;
    ASSERT_TRUE(system.init(DeviceSettings{Backend::PortAudio, 1, 44100, 30}))
        << errorName(system.lastError());
    Child recorder({"parecord", "--device=noctiva_null.monitor", "--rate=44100", "--channels=2",
                    "--format=s16le", "--file-format=wav", recording});
    ASSERT_TRUE(recorder.running());
    // A fresh server stream takes a moment before it runs in real time: wait until the sample
    // clock has moved on by a tenth of a second twice in a row.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int steady = 0;
    while (steady < 2 && std::chrono::steady_clock::now() < deadline) {
        const std::uint64_t before = system.sampleClock();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        steady = system.sampleClock() - before >= 3000 ? steady + 1 : 0;
    }
    ASSERT_EQ(steady, 2) << "the device clock does not run";

    const ChannelId first = system.openFile(a, StreamFlags{});
    const ChannelId second = system.openFile(b, StreamFlags{});
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    // The second starts on the frame after the first one's last: a gapless join.
    const std::uint64_t start = system.sampleClock() + 4410;
    ASSERT_TRUE(system.playAt(first, start));
    ASSERT_TRUE(
        system.playAt(second, start + static_cast<std::uint64_t>(system.length(first) / 4)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    EXPECT_EQ(system.state(first), ChannelState::Stopped);
    EXPECT_EQ(system.state(second), ChannelState::Stopped);
    recorder.stop();
    system.free();

    noctiva::test::WavData wav;
    ASSERT_TRUE(noctiva::test::readWav(recording, wav));
    ASSERT_GT(wav.frames(), 44100u);
    // Find the sound: everything between its first and last loud frame must be loud (no dropout),
    // and the 1000 Hz tone must come before the 2000 Hz tone.
    std::size_t begin = wav.frames(), end = 0;
    for (std::size_t i = 0; i < wav.frames(); ++i) {
        if (std::fabs(wav.samples[i * 2]) > 0.05f) {
            begin = std::min(begin, i);
            end = i;
        }
    }
    ASSERT_LT(begin, end);
    const std::size_t length = end - begin;
    EXPECT_NEAR(static_cast<double>(length), 1.2 * 44100, 0.02 * 44100);
    std::size_t quietRun = 0, longestQuiet = 0;
    for (std::size_t i = begin; i < end; ++i) {
        quietRun = std::fabs(wav.samples[i * 2]) < 0.01f ? quietRun + 1 : 0;
        longestQuiet = std::max(longestQuiet, quietRun);
    }
    EXPECT_LT(longestQuiet, 5u) << "a dropout inside the sound";
    EXPECT_NEAR(frequencyAt(wav, begin + 2205, 17640), 1000.0, 15.0);
    EXPECT_NEAR(frequencyAt(wav, begin + length / 2 + 4410, 17640), 2000.0, 15.0);
}

// The device buffer asked for is the one the sound server gives, and the latency the library
// reports (and takes off positions) is that buffer: a device that quietly kept a short one would
// underrun on a loaded machine, and one that reported the wrong latency would show the operator
// positions ahead of or behind what is heard.
TEST(SoundServer, TheDeviceKeepsTheBufferItWasOpenedWith) {
    if (std::getenv("NOCTIVA_SOUND_SERVER") == nullptr) {
        GTEST_SKIP() << "needs the sound server that scripts/with-sound-server.sh starts";
    }
    constexpr int kRate = 44100;
    for (const int ms : {kDefaultOutputLatencyMs, 50, 500, kMaxOutputLatencyMs}) {
        SCOPED_TRACE(testing::Message() << ms << " ms asked");
        AudioSystem system;
        ASSERT_TRUE(system.init(DeviceSettings{Backend::PortAudio, 1, kRate, ms}))
            << errorName(system.lastError());
        const double reportedMs = system.outputLatencyFrames() * 1000.0 / kRate;
        EXPECT_GE(reportedMs, 0.75 * ms);
        EXPECT_LE(reportedMs, 1.5 * ms + 20);
        system.free();
    }
}

}  // namespace
}  // namespace noctiva::audio
