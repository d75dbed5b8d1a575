// Choosing the output by name and moving it to another device while a tone plays, through the
// private sound server of scripts/with-sound-server.sh, whose two null sinks are recorded.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "audio/devices.hpp"
#include "support/fixtures.hpp"
#include "support/monitor_recording.hpp"

extern char** environ;

namespace noctiva::audio {
namespace {

using noctiva::test::makeTone;
using noctiva::test::MonitorRecording;
using noctiva::test::TempDir;
using noctiva::test::ToneSpec;
using noctiva::test::WavData;

constexpr int kRate = 44100;

bool soundServer() {
    return std::getenv("NOCTIVA_SOUND_SERVER") != nullptr;
}

const DeviceInfo* findId(const std::vector<DeviceInfo>& devices, const std::string& id) {
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&](const DeviceInfo& d) { return d.id == id && !d.isDefault; });
    return it != devices.end() ? &*it : nullptr;
}

// A fresh server stream takes a moment before it runs in real time.
bool waitForSteadyClock(const AudioSystem& system) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int steady = 0;
    while (steady < 2 && std::chrono::steady_clock::now() < deadline) {
        const std::uint64_t before = system.sampleClock();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        steady = system.sampleClock() - before >= 3000 ? steady + 1 : 0;
    }
    return steady == 2;
}

// parecord can take a while to connect on a busy machine: wait until a tenth of a second is in.
bool recordingHasBegun(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (std::filesystem::file_size(path, error) > 44 + kRate / 10 * 4 && !error) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The largest step between neighbouring samples in [from, to): a click stands out against the
// steps of a 1 kHz sine at half scale (0.071 at most).
float largestStep(const WavData& wav, std::size_t from, std::size_t to) {
    float largest = 0.0f;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, wav.frames()); ++i) {
        largest = std::max(largest, std::fabs(wav.samples[i * 2] - wav.samples[i * 2 - 2]));
    }
    return largest;
}

std::size_t spanFrames(const WavData& wav) {
    const auto span = noctiva::test::soundSpan(wav);
    return wav.frames() == 0 || span.begin > span.end ? 0 : span.end - span.begin + 1;
}

// Plays silence into a sink for as long as it lives.
class KeepSinkRunning {
  public:
    explicit KeepSinkRunning(const std::string& sink) {
        std::vector<std::string> argv = {"pacat",          "--playback",   "--device=" + sink,
                                         "--format=s16le", "--rate=44100", "--channels=2",
                                         "--raw",          "/dev/zero"};
        std::vector<char*> args;
        for (auto& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    ~KeepSinkRunning() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    KeepSinkRunning(const KeepSinkRunning&) = delete;
    KeepSinkRunning& operator=(const KeepSinkRunning&) = delete;
    bool running() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

TEST(DeviceNames, OnlyANameThatStaysOneQuotedArgumentReachesAlsa) {
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"alsa_output.pci-0000_00_1f.3.analog-stereo", true},
        {"bluez_sink.00_11_22_33_44_55.a2dp_sink", true},
        {"tunnel.host:4713", true},
        {"", false},
        {"x\",DEVICE=\"other", false},
        {"back\\slash", false},
        {"quote'd", false},
        {"line\nbreak", false},
    };
    for (const Case& c : cases) {
        const auto alsa = serverDeviceAlsaName(c.name);
        EXPECT_EQ(alsa.has_value(), c.accepted) << c.name;
        if (alsa) {
            EXPECT_EQ(*alsa, std::string("pulse:DEVICE=\"") + c.name + "\"");
        }
    }
}

TEST(DeviceChoice, TheServersDevicesAreListedUnderItsOwnNamesDefaultFirst) {
    if (!soundServer()) {
        GTEST_SKIP() << "needs the sound server that scripts/with-sound-server.sh starts";
    }
    const auto outputs = listOutputDevices();
    ASSERT_GE(outputs.size(), 3u);
    EXPECT_TRUE(outputs[0].isDefault);
    EXPECT_EQ(outputs[0].id, "");
    EXPECT_EQ(outputs[0].name, "Null Output");  // the default sink, by its description
    const DeviceInfo* null = findId(outputs, "noctiva_null");
    const DeviceInfo* second = findId(outputs, "noctiva_second");
    ASSERT_NE(null, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(null->name, "Null Output");
    EXPECT_EQ(second->name, "Second");

    const auto inputs = listInputDevices();
    ASSERT_FALSE(inputs.empty());
    EXPECT_TRUE(inputs[0].isDefault);
    EXPECT_NE(findId(inputs, "noctiva_null.monitor"), nullptr);
    EXPECT_EQ(findId(outputs, "noctiva_null.monitor"), nullptr);
}

TEST(DeviceChoice, TheChosenOutputIsOpenedAndAMissingOneRefused) {
    if (!soundServer()) {
        GTEST_SKIP() << "needs the sound server that scripts/with-sound-server.sh starts";
    }
    TempDir dir;
    const std::string tone = makeTone(dir.file("a.wav"), ToneSpec{1000, 0.5, 0.5, kRate, 2, {}});
    {
        AudioSystem system;
        ASSERT_TRUE(system.init(DeviceSettings{Backend::PortAudio, 1, kRate, 30},
                                DeviceChoice{"noctiva_second", ""}))
            << errorName(system.lastError());
        EXPECT_EQ(system.outputDeviceId(), "noctiva_second");
        ASSERT_TRUE(waitForSteadyClock(system));
        // The default sink has nothing playing into it, so its monitor records only what might
        // stray there.
        MonitorRecording first(dir.file("first.wav"), kRate, "noctiva_null", 200);
        MonitorRecording second(dir.file("second.wav"), kRate, "noctiva_second", 200);
        ASSERT_TRUE(recordingHasBegun(dir.file("second.wav")));
        const ChannelId channel = system.openFile(tone, StreamFlags{});
        ASSERT_TRUE(system.play(channel));
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        first.stop();
        second.stop();
        WavData a, b;
        ASSERT_TRUE(noctiva::test::readWav(dir.file("second.wav"), b));
        const bool gotA = noctiva::test::readWav(dir.file("first.wav"), a);
        EXPECT_TRUE(!gotA || spanFrames(a) == 0u) << "the default sink got the sound";
        // All of the tone arrives there (a busy machine may stretch it with a dropout).
        EXPECT_GE(spanFrames(b), kRate / 2 - kRate / 100);
    }
    AudioSystem system;
    EXPECT_FALSE(system.init(DeviceSettings{Backend::PortAudio, 1, kRate, 30},
                             DeviceChoice{"noctiva_gone", ""}));
    EXPECT_EQ(system.lastError(), ErrorCode::NoDevice);
    EXPECT_FALSE(system.isInitialised());
}

// The programme goes on across the change: what was heard on the first device and on the second
// adds up to the whole tone, a start placed on the sample clock before the change lands on its
// frame after it, and neither device hears a click.
TEST(DeviceChoice, TheOutputMovesToAnotherDeviceWhilePlaying) {
    if (!soundServer()) {
        GTEST_SKIP() << "needs the sound server that scripts/with-sound-server.sh starts";
    }
    TempDir dir;
    const std::string tone = makeTone(dir.file("a.wav"), ToneSpec{1000, 2.0, 0.5, kRate, 2, {}});
    const std::string late = makeTone(dir.file("b.wav"), ToneSpec{1000, 0.3, 0.5, kRate, 2, {}});
    AudioSystem system;
    ASSERT_TRUE(system.init(DeviceSettings{Backend::PortAudio, 1, kRate, 30}))
        << errorName(system.lastError());
    ASSERT_TRUE(waitForSteadyClock(system));
    // A sink with nothing playing into it records nothing on its monitor: silence keeps the
    // second one running, so its recording shows all that arrives there.
    const KeepSinkRunning silence("noctiva_second");
    ASSERT_TRUE(silence.running());
    MonitorRecording first(dir.file("first.wav"), kRate, "noctiva_null", 200);
    MonitorRecording second(dir.file("second.wav"), kRate, "noctiva_second", 200);
    ASSERT_TRUE(recordingHasBegun(dir.file("first.wav")));
    ASSERT_TRUE(recordingHasBegun(dir.file("second.wav")));

    const ChannelId channel = system.openFile(tone, StreamFlags{});
    const ChannelId after = system.openFile(late, StreamFlags{});
    ASSERT_TRUE(system.play(channel));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // Placed to start once the tone has ended, after the change.
    const std::uint64_t lands = system.sampleClock() + std::uint64_t{kRate} * 16 / 10;
    ASSERT_TRUE(system.playAt(after, lands));
    const std::uint64_t clockBefore = system.sampleClock();
    ASSERT_TRUE(system.switchOutput("noctiva_second", 40)) << errorName(system.lastError());
    EXPECT_EQ(system.outputDeviceId(), "noctiva_second");
    EXPECT_GE(system.sampleClock(), clockBefore) << "the sample clock went back";
    // The new device may take a moment to start; wait for the late tone to have played.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (system.sampleClock() < lands + std::uint64_t{kRate} * 5 / 10 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(system.state(channel), ChannelState::Stopped);
    EXPECT_EQ(system.startFrame(after), lands);
    first.stop();
    second.stop();
    system.free();

    WavData a, b;
    ASSERT_TRUE(noctiva::test::readWav(dir.file("first.wav"), a));
    ASSERT_TRUE(noctiva::test::readWav(dir.file("second.wav"), b));
    // On the first device: the tone up to the change and its fade. On the second: its fade in,
    // the rest of the tone, the gap before the late tone, the late tone.
    const std::size_t onFirst = spanFrames(a);
    EXPECT_NEAR(static_cast<double>(onFirst), 0.74 * kRate, 0.15 * kRate);
    // The last quiet run is the one before the late tone (a machine too busy to feed the server
    // in time may add a dropout of its own before it).
    const auto gaps = noctiva::test::quietRuns(b, kRate / 10);
    ASSERT_FALSE(gaps.empty());
    const auto gap = gaps.back();
    const auto onSecond = noctiva::test::soundSpan(b);
    const std::size_t restOfTone = gap.at - onSecond.begin;
    const std::size_t lateTone = onSecond.end + 1 - (gap.at + gap.frames);
    // Nothing of the tone is lost or heard twice: the two parts make it whole (the fades' quiet
    // ends below the loudness threshold aside).
    // (A machine too busy to feed the sound server in time can lose a few hundredths on its own.)
    EXPECT_NEAR(static_cast<double>(onFirst + restOfTone), 2.0 * kRate, 0.05 * kRate);
    EXPECT_NEAR(static_cast<double>(gap.frames), 0.3 * kRate, 0.03 * kRate);
    EXPECT_NEAR(static_cast<double>(lateTone), 0.3 * kRate, 0.03 * kRate);
    // The change neither clicks where the first device fades out nor where the second fades in.
    const std::size_t fadedOut = noctiva::test::soundSpan(a).end;
    EXPECT_LT(largestStep(a, fadedOut - kRate / 10, fadedOut + kRate / 10), 0.1f);
    EXPECT_LT(largestStep(b, onSecond.begin - kRate / 10, onSecond.begin + kRate / 10), 0.1f);
}

TEST(DeviceChoice, AMissingDeviceLeavesTheOutputWhereItWas) {
    if (!soundServer()) {
        GTEST_SKIP() << "needs the sound server that scripts/with-sound-server.sh starts";
    }
    AudioSystem system;
    ASSERT_TRUE(system.init(DeviceSettings{Backend::PortAudio, 1, kRate, 30},
                            DeviceChoice{"noctiva_second", ""}));
    ASSERT_TRUE(waitForSteadyClock(system));
    EXPECT_FALSE(system.switchOutput("noctiva_gone", 40));
    EXPECT_EQ(system.lastError(), ErrorCode::NoDevice);
    EXPECT_EQ(system.outputDeviceId(), "noctiva_second");
    EXPECT_TRUE(waitForSteadyClock(system)) << "the output stopped";
}

// The line input moves to another device while it captures: the sound played into the second
// sink arrives through that sink's monitor once the capture has moved there.
TEST(DeviceChoice, TheLineInputMovesToAnotherDevice) {
    if (!soundServer()) {
        GTEST_SKIP() << "needs the sound server that scripts/with-sound-server.sh starts";
    }
    TempDir dir;
    const std::string tone = makeTone(dir.file("a.wav"), ToneSpec{1000, 3.0, 0.5, kRate, 2, {}});
    AudioSystem system;
    ASSERT_TRUE(system.init(DeviceSettings{Backend::PortAudio, 1, kRate, 30},
                            DeviceChoice{"noctiva_second", "noctiva_null.monitor"}));
    ASSERT_TRUE(system.recordInit(0));
    ASSERT_TRUE(system.recordStart(kRate));
    EXPECT_EQ(system.recordDeviceId(), "noctiva_null.monitor");
    const ChannelId channel = system.openFile(tone, StreamFlags{});
    ASSERT_TRUE(system.play(channel));

    // Loudest captured sample over a while (or until it passes `enough`), reading as the line
    // input's stream would.
    const auto loudest = [&](int ms, int enough = 1 << 16) {
        std::vector<std::int16_t> buffer(8192);
        int peak = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until && peak <= enough) {
            const std::int64_t got = system.recordRead(std::as_writable_bytes(std::span(buffer)));
            for (std::int64_t i = 0; i < got / 2; ++i) {
                peak =
                    std::max(peak, std::abs(static_cast<int>(buffer[static_cast<std::size_t>(i)])));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return peak;
    };
    EXPECT_LT(loudest(600), 300) << "the first sink's monitor hears the tone";
    ASSERT_TRUE(system.switchRecordDevice("noctiva_second.monitor"));
    EXPECT_EQ(system.recordDeviceId(), "noctiva_second.monitor");
    // The tone arrives once the output's buffer and the sink's have passed it on (slowly under
    // the sanitizers); waited for, not timed.
    EXPECT_GT(loudest(4000, 10000), 10000) << "the tone does not arrive from the second sink";

    // A device that is not there: the capture stays where it is.
    EXPECT_FALSE(system.switchRecordDevice("noctiva_gone.monitor"));
    EXPECT_EQ(system.recordDeviceId(), "noctiva_second.monitor");
}

TEST(DeviceChoice, NoDeviceToChangeOffline) {
    AudioSystem system;
    ASSERT_TRUE(system.init(DeviceSettings{Backend::Offline, 1, kRate, 30}));
    EXPECT_FALSE(system.switchOutput("", 40));
    EXPECT_EQ(system.lastError(), ErrorCode::NotAvailable);
}

}  // namespace
}  // namespace noctiva::audio
