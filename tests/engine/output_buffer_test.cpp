// The device opens with the operator's buffer from system.ini, and reports it as its latency
// (what positions take off to tell what is heard).
#include <gtest/gtest.h>

#include "base/clock.hpp"
#include "engine/audio_context.hpp"
#include "engine/audio_engine.hpp"

namespace noctiva::engine {
namespace {

TEST(OutputBuffer, TheDeviceOpensWithTheOperatorsBuffer) {
    struct Case {
        int settingMs;  // OutputSettings::OutputBufferMs
        int optionMs;   // AudioContextOptions::outputLatencyMs (0: the setting)
        int expectMs;
    };
    const Case cases[] = {
        {config::kDefaultOutputBufferMs, 0, 200},
        {50, 0, 50},
        {1000, 0, 1000},
        {350, 0, 350},
        {20, 0, 50},      // below the range, as a hand-edited file may hold
        {4000, 0, 1000},  // above it
        {350, 30, 30},    // a fixed latency asked for by the caller wins
    };
    constexpr int kRate = 48000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.settingMs << " ms set, " << c.optionMs << " asked");
        config::OutputSettings settings;
        settings.SampleRate = kRate;
        settings.OutputBufferMs = c.settingMs;
        base::VirtualClock clock;
        AudioContext context(
            settings,
            AudioContextOptions{
                .backend = audio::Backend::Null, .outputLatencyMs = c.optionMs, .captureWaitMs = 0},
            clock);
        EXPECT_EQ(context.Options().outputLatencyMs, c.expectMs);
        {
            TAudioEngine deck(context);
            deck.InitDevice(1);
            ASSERT_TRUE(context.Audio().isInitialised());
            EXPECT_EQ(context.Audio().outputLatencyFrames(), c.expectMs * kRate / 1000);
        }
    }
}

}  // namespace
}  // namespace noctiva::engine
