// The output thread runs in real time and the decoders at a raised priority, as far as the system
// lets this process go; where it does not, everything still plays.
#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "audio/rtkit.hpp"
#include "audio/thread_priority.hpp"

namespace noctiva::audio {
namespace {

// Whether this process may put a thread in SCHED_FIFO (privileged, or RLIMIT_RTPRIO >= 1).
bool fifoPermitted() {
    bool permitted = false;
    std::thread([&] {
        sched_param param{};
        param.sched_priority = 1;
        permitted = sched_setscheduler(0, SCHED_FIFO, &param) == 0;
    }).join();
    return permitted;
}

// Whether this process may lower a thread's nice value to the decoders' one.
bool decoderNicePermitted() {
    bool permitted = false;
    std::thread([&] { permitted = setpriority(PRIO_PROCESS, 0, kDecoderNice) == 0; }).join();
    return permitted;
}

// The mixing thread's scheduling once it has mixed (none when it never did within 10 s).
std::optional<ThreadPriority> outputThreadOnceItMixes(AudioSystem& system) {
    std::optional<ThreadPriority> priority;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(priority = system.outputThreadPriority()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return priority;
}

TEST(ThreadPriority, TheDeviceCallbackMixesInRealTimeWherePermitted) {
    if (std::getenv("NOCTIVA_SOUND_SERVER") == nullptr) {
        GTEST_SKIP() << "needs the sound server that scripts/with-sound-server.sh starts";
    }
    AudioSystem system;
    ASSERT_TRUE(system.init(DeviceSettings{Backend::PortAudio, 1, 44100, 30}))
        << errorName(system.lastError());
    const auto priority = outputThreadOnceItMixes(system);
    ASSERT_TRUE(priority.has_value()) << "the device callback never ran";
    if (fifoPermitted()) {
        EXPECT_EQ(priority->kind, ThreadPriority::Kind::RealTime);
        EXPECT_GE(priority->value, 1);
        EXPECT_LE(priority->value, kOutputRealTimePriority);
    } else {
        // Quietly as high as the nice limit allows; never lower than an ordinary thread.
        EXPECT_NE(priority->kind, ThreadPriority::Kind::RealTime);
        EXPECT_LE(priority->value, 0);
    }
    // The thread that opened the device was given its own scheduling back.
    EXPECT_EQ(threadPriority(currentThreadId()).kind, ThreadPriority::Kind::Normal);
    system.free();
    EXPECT_FALSE(system.outputThreadPriority().has_value());
}

// The null output keeps time without a sound card: raised, but never in real time.
TEST(ThreadPriority, TheNullOutputKeepsTimeAtARaisedPriorityOutsideRealTime) {
    AudioSystem system;
    ASSERT_TRUE(system.init(DeviceSettings{Backend::Null, 1, 44100, 30}));
    const auto priority = outputThreadOnceItMixes(system);
    ASSERT_TRUE(priority.has_value()) << "the null output never mixed";
    EXPECT_NE(priority->kind, ThreadPriority::Kind::RealTime);
    if (decoderNicePermitted()) {
        EXPECT_EQ(priority->value, kDecoderNice);
    }
}

TEST(ThreadPriority, ThreadsStartedMeanwhileInheritTheOutputPriorityAndDecodersLeaveIt) {
    const ThreadPriority before = threadPriority(currentThreadId());
    ThreadPriority inherited, decoder;
    {
        const InheritedOutputPriority raised;
        std::thread([&] {
            inherited = threadPriority(currentThreadId());
            // A decoder started by such a thread goes back to the normal class, raised within it.
            decoder = raiseThread(currentThreadId(), ThreadRole::Decoder);
        }).join();
    }
    const ThreadPriority after = threadPriority(currentThreadId());
    EXPECT_EQ(after.kind, before.kind);
    EXPECT_EQ(after.value, before.value);
    if (fifoPermitted()) {
        EXPECT_EQ(inherited.kind, ThreadPriority::Kind::RealTime);
    }
    EXPECT_NE(decoder.kind, ThreadPriority::Kind::RealTime);
    if (decoderNicePermitted()) {
        EXPECT_EQ(decoder.kind, ThreadPriority::Kind::Nice);
        EXPECT_EQ(decoder.value, kDecoderNice);
    } else {
        EXPECT_LE(decoder.value, 0);
    }
}

// Without a system bus or a broker on it the request fails quietly; with one, the thread it names
// runs in real time afterwards.
TEST(ThreadPriority, TheRealTimeBrokerRaisesTheThreadItIsAskedForOrSaysNo) {
    ThreadPriority got;
    bool granted = false;
    std::thread([&] {
        const pid_t self = currentThreadId();
        granted = makeRealTimeThroughRtkit(self, kOutputRealTimePriority);
        got = threadPriority(self);
    }).join();
    if (granted) {
        EXPECT_EQ(got.kind, ThreadPriority::Kind::RealTime);
        EXPECT_LE(got.value, kOutputRealTimePriority);
    } else {
        EXPECT_NE(got.kind, ThreadPriority::Kind::RealTime);
    }
}

}  // namespace
}  // namespace noctiva::audio
