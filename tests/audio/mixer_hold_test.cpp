// The device fade that carries the mix from one device to another: faded out, the mixer holds
// (silence, no channel advances, the clock stands) and goes on from the same frame when faded in.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/channel.hpp"
#include "audio/mixer.hpp"

namespace noctiva::audio {
namespace {

TEST(MixerHold, FadedOutTheProgrammeHoldsAndGoesOnFromTheSameFrame) {
    std::size_t asked = 0;
    Channel channel(
        44100, 2,
        [&](float* out, std::size_t frames) {
            std::fill(out, out + frames * 2, 0.5f);
            asked += frames;
            return frames;
        },
        ChannelOptions{44100, 4096, false});
    channel.play(0);
    Mixer mixer;
    mixer.publish(0, &channel);
    std::vector<float> out(2 * 3000);

    mixer.mix(out.data(), 1000);
    EXPECT_EQ(mixer.clock(), 1000u);
    EXPECT_FLOAT_EQ(out[2 * 999], 0.5f);

    // Out over 441 frames: a steady ramp down, then silence that costs the programme nothing.
    mixer.fadeOutput(0.0f, 441);
    mixer.mix(out.data(), 3000);
    EXPECT_EQ(mixer.clock(), 1441u);
    EXPECT_EQ(mixer.outputGain(), 0.0f);
    for (std::size_t i = 1; i < 441; ++i) {
        EXPECT_LT(out[2 * i], out[2 * (i - 1)]) << i;
        EXPECT_LT(out[2 * (i - 1)] - out[2 * i], 0.5f / 400) << i;
    }
    EXPECT_TRUE(std::all_of(out.begin() + 2 * 441, out.end(), [](float s) { return s == 0.0f; }));
    const std::size_t askedWhenHeld = asked;
    mixer.mix(out.data(), 3000);
    EXPECT_EQ(mixer.clock(), 1441u);
    EXPECT_EQ(asked, askedWhenHeld);

    // In again: the clock and the channel go on where they stood.
    mixer.fadeOutput(1.0f, 441);
    mixer.mix(out.data(), 1000);
    EXPECT_EQ(mixer.clock(), 2441u);
    EXPECT_EQ(asked, askedWhenHeld + 1000);
    EXPECT_LT(out[0], 0.01f);
    EXPECT_FLOAT_EQ(out[2 * 999], 0.5f);
    mixer.publish(0, nullptr);
}

}  // namespace
}  // namespace noctiva::audio
