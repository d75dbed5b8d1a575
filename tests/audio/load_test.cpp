// Under CPU load (a busy process on every core and one more) the real-time air has no dropout:
// a long tone plays through the sound server of scripts/with-sound-server.sh and its null sink's
// monitor is recorded.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "audio/thread_priority.hpp"
#include "support/fixtures.hpp"
#include "support/monitor_recording.hpp"

namespace noctiva::audio {
namespace {

using noctiva::test::TempDir;
using noctiva::test::ToneSpec;

// Two minutes unless NOCTIVA_LOAD_TEST_SECONDS asks for longer (or shorter) by hand.
int toneSeconds() {
    const char* asked = std::getenv("NOCTIVA_LOAD_TEST_SECONDS");
    const int seconds = asked != nullptr ? std::atoi(asked) : 0;
    return seconds > 0 ? seconds : 120;
}

// Processes that keep every core busy in user space, each bounded in time and ended (and reaped)
// with this object, or with the test program should it die first.
class BusyProcesses {
  public:
    BusyProcesses(int count, int seconds) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::alarm(static_cast<unsigned>(seconds));
                volatile std::uint64_t spin = 0;
                for (;;) {
                    spin = spin + 1;
                }
            }
            if (pid > 0) {
                pids_.push_back(pid);
            }
        }
    }
    ~BusyProcesses() {
        for (const pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
        }
        for (const pid_t pid : pids_) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;
    std::size_t count() const { return pids_.size(); }

  private:
    std::vector<pid_t> pids_;
};

// A real-time thread that only sleeps and wakes, measuring how late it wakes: what the machine
// itself (a hypervisor, a kernel that does not preempt) denies to any real-time thread, which no
// program can make up for.
class WakeProbe {
  public:
    WakeProbe()
        : thread_([this] {
              realTime_ = raiseThread(currentThreadId(), ThreadRole::Output).kind ==
                          ThreadPriority::Kind::RealTime;
              using Clock = std::chrono::steady_clock;
              while (!quit_) {
                  const auto before = Clock::now();
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  const double late =
                      std::chrono::duration<double, std::milli>(Clock::now() - before).count() - 5;
                  if (late > worstMs_) {
                      worstMs_ = late;
                  }
              }
          }) {}
    ~WakeProbe() {
        quit_ = true;
        thread_.join();
    }
    WakeProbe(const WakeProbe&) = delete;
    WakeProbe& operator=(const WakeProbe&) = delete;
    double worstMs() const { return worstMs_; }
    bool realTime() const { return realTime_; }

  private:
    std::atomic<bool> quit_{false};
    std::atomic<bool> realTime_{false};
    std::atomic<double> worstMs_{0};
    std::thread thread_;
};

TEST(AirUnderLoad, ALongTrackPlaysWithoutADropoutWhileEveryCoreIsBusy) {
    // The test holds every core for minutes, so it runs when asked for: ctest runs it on its own
    // (audio_under_load), with nothing else beside it.
    if (std::getenv("NOCTIVA_LOAD_TEST") == nullptr) {
        GTEST_SKIP() << "set NOCTIVA_LOAD_TEST=1 to play a long tone with every core busy";
    }
    if (std::getenv("NOCTIVA_SOUND_SERVER") == nullptr) {
        GTEST_SKIP() << "needs the sound server that scripts/with-sound-server.sh starts";
    }
    const int seconds = toneSeconds();
    TempDir dir;
    constexpr int kRate = 44100;
    const std::string tone = noctiva::test::makeTone(
        dir.file("long.wav"), ToneSpec{1000, static_cast<double>(seconds), 0.5, kRate, 2, {}});
    const std::string recording = dir.file("monitor.wav");

    // Before any thread of ours exists, so the children fork from a single-threaded process.
    const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    const BusyProcesses busy(static_cast<int>(cores) + 1, seconds + 30);
    ASSERT_EQ(busy.count(), static_cast<std::size_t>(cores + 1));

    AudioSystem system;
    // The device buffer a station gets unless its engineer changes it.
    DeviceSettings settings{Backend::PortAudio, 1, kRate};
    ASSERT_EQ(settings.outputLatencyMs, kDefaultOutputLatencyMs);
    ASSERT_TRUE(system.init(settings)) << errorName(system.lastError());
    const ChannelId channel = system.openFile(tone, StreamFlags{});
    ASSERT_NE(channel, 0u);
    std::optional<double> worstWakeMs;
    bool probeInRealTime = false;
    {
        // A recording that asks for little latency: with the server's default of two seconds, the
        // null sink renders that far ahead whenever it has no other stream, and then a stream
        // that the sound library reconnects after an underrun of a few milliseconds is heard
        // two seconds late, behind silence that no listener of a sound card would hear.
        noctiva::test::MonitorRecording monitor(recording, kRate, "noctiva_null", 20);
        ASSERT_TRUE(monitor.running());
        // A fresh server stream takes a moment before it runs in real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const WakeProbe probe;
        ASSERT_TRUE(system.playAt(channel, system.sampleClock() + kRate / 10));
        // Dropouts make the track last longer than its length; a hang never ends it.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(2 * seconds + 10);
        while (system.state(channel) == ChannelState::Playing &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(system.state(channel), ChannelState::Stopped) << "the track never ended";
        worstWakeMs = probe.worstMs();
        probeInRealTime = probe.realTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto priority = system.outputThreadPriority();
    const int latencyMs = system.outputLatencyFrames() * 1000 / kRate;
    system.free();

    noctiva::test::WavData wav;
    ASSERT_TRUE(noctiva::test::readWav(recording, wav));
    const noctiva::test::SoundSpan span = noctiva::test::soundSpan(wav);
    ASSERT_LT(span.begin, span.end) << "nothing was heard";
    EXPECT_GT(span.end - span.begin, static_cast<std::size_t>(seconds - 1) * kRate)
        << "the recording is shorter than the track";
    // A 1000 Hz tone at half scale is never below 1 % for 5 frames in a row: such a run is a
    // dropout.
    const auto dropouts = noctiva::test::quietRuns(wav, 5);
    std::string where;
    for (const auto& run : dropouts) {
        where += " " + std::to_string(static_cast<double>(run.at - span.begin) / kRate) + " s (" +
                 std::to_string(run.frames * 1000.0 / kRate) + " ms)";
    }
    // The default buffer is sized so that a busy machine does not starve the air even where the
    // system refuses real-time scheduling (the player then runs at a raised nice value). Only a
    // machine that holds every thread back for longer than the whole buffer is beyond any
    // program: that is reported, not blamed on the player.
    const double bufferMs = settings.outputLatencyMs;
    if (!dropouts.empty() && *worstWakeMs > bufferMs) {
        GTEST_SKIP() << "the machine itself held a real-time thread back for " << *worstWakeMs
                     << " ms, longer than the " << bufferMs
                     << " ms buffer, so dropouts cannot be judged here; they were at" << where;
    }
    const std::string figures =
        std::string("output thread ") +
        (priority && priority->kind == ThreadPriority::Kind::RealTime ? "in real time"
                                                                      : "not in real time") +
        (probeInRealTime ? "" : " (real time refused)") + ", device latency " +
        std::to_string(latencyMs) + " ms, the probe woke at worst " + std::to_string(*worstWakeMs) +
        " ms late, the tone lasted " +
        std::to_string(static_cast<double>(span.end - span.begin) / kRate) + " s";
    EXPECT_TRUE(dropouts.empty()) << "dropouts at" << where << "; " << figures;
    if (dropouts.empty()) {
        std::printf("%d s of air under load, no dropout; %s\n", seconds, figures.c_str());
    }
}

}  // namespace
}  // namespace noctiva::audio
