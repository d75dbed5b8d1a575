// The air goes on on its own clock while the sound device takes no sound, and the device takes
// the present back when it returns. A fake device thread calls back at real-time pace and then
// stops for a while, as a stalled card or a stopped sound server does.
#include "audio/output_watchdog.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/mixer.hpp"

namespace noctiva::audio {
namespace {

constexpr int kRate = 44100;
constexpr int kPeriod = 441;  // 10 ms a callback
constexpr int kBufferMs = 200;

// The messages the watchdog gives, kept for the test.
class Reports {
  public:
    OutputWatchdog::Report sink() {
        return [this](const std::string& line) {
            std::lock_guard guard(lock_);
            lines_.push_back(line);
        };
    }
    std::vector<std::string> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// Calls back like a sound device for `ms` milliseconds at real-time pace; returns the frames it
// asked for.
std::uint64_t playDevice(OutputWatchdog& watchdog, int ms) {
    std::vector<float> out(kPeriod * 2);
    const auto begin = std::chrono::steady_clock::now();
    std::uint64_t frames = 0;
    for (int i = 0; i < ms / 10; ++i) {
        watchdog.deviceMix(out.data(), kPeriod);
        frames += kPeriod;
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(10 * (i + 1)));
    }
    return frames;
}

double seconds(std::uint64_t frames) {
    return static_cast<double>(frames) / kRate;
}

TEST(OutputWatchdog, ADeviceThatKeepsCallingMixesAloneAndNothingIsSaid) {
    Mixer mixer;
    Reports reports;
    OutputWatchdog watchdog(mixer, kRate, kBufferMs * kRate / 1000, reports.sink());
    watchdog.start();
    const std::uint64_t asked = playDevice(watchdog, 600);
    watchdog.stop();
    // Every frame of the clock was asked for by the device: the watchdog never mixed.
    EXPECT_EQ(mixer.clock(), asked);
    EXPECT_TRUE(reports.lines().empty());
}

TEST(OutputWatchdog, TheAirGoesOnThroughAStallAndTheDeviceTakesThePresentBack) {
    Mixer mixer;
    Reports reports;
    OutputWatchdog watchdog(mixer, kRate, kBufferMs * kRate / 1000, reports.sink());
    watchdog.start();
    const auto begin = std::chrono::steady_clock::now();
    playDevice(watchdog, 500);
    const std::uint64_t beforeStall = mixer.clock();

    // The device stops calling back for a second: five times its buffer.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(watchdog.carrying());
    const std::uint64_t stalled = mixer.clock() - beforeStall;
    // The watchdog took over once the buffer had run out and mixed at real-time pace since.
    EXPECT_GT(seconds(stalled), 0.6);
    EXPECT_LT(seconds(stalled), 1.1);
    ASSERT_EQ(reports.lines().size(), 1u);
    EXPECT_NE(reports.lines()[0].find("Local output stalled at "), std::string::npos);

    // The device comes back: it is handed the air at the present, and the watchdog lets go.
    playDevice(watchdog, 500);
    EXPECT_FALSE(watchdog.carrying());
    const auto lines = reports.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("Local output returned at "), std::string::npos);
    EXPECT_NE(lines[1].find(" s; "), std::string::npos);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // One clock for the whole run, never two threads mixing the same stretch: the clock
    // counts about the time that passed, neither the stall skipped nor any stretch mixed twice.
    EXPECT_GT(seconds(mixer.clock()), elapsed - 0.35);
    EXPECT_LT(seconds(mixer.clock()), elapsed + 0.05);

    // After the return the device mixes alone again.
    const std::uint64_t before = mixer.clock();
    const std::uint64_t asked = playDevice(watchdog, 300);
    EXPECT_EQ(mixer.clock() - before, asked);
    watchdog.stop();
    EXPECT_EQ(reports.lines().size(), 2u);
}

TEST(OutputWatchdog, AFreshDeviceIsGivenTimeToStartAndOneThatNeverDoesIsCarried) {
    Mixer mixer;
    Reports reports;
    OutputWatchdog watchdog(mixer, kRate, 50 * kRate / 1000, reports.sink());
    watchdog.start();
    // A device that has not yet run at its pace is not taken over at once (its buffer is
    // 50 ms; a sound server may take longer than that to start its stream)...
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(watchdog.carrying());
    EXPECT_EQ(mixer.clock(), 0u);
    // ...but one that never calls back at all does not keep the air waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_TRUE(watchdog.carrying());
    EXPECT_GT(seconds(mixer.clock()), 0.3);
    watchdog.stop();
    EXPECT_FALSE(watchdog.carrying());
    const std::uint64_t stopped = mixer.clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(mixer.clock(), stopped) << "the watchdog mixed after it was stopped";
    EXPECT_EQ(reports.lines().size(), 1u);
}

}  // namespace
}  // namespace noctiva::audio
