#include <gtest/gtest.h>

#include "audio/air_tap.hpp"
#include "broadcast_helpers.hpp"

namespace noctiva::broadcast {
namespace {

// The tap hands over the very frames the device gets, after the master volume, each block
// stamped with its sample-clock frame.
TEST(AirTap, CarriesTheMixAfterTheMasterVolumeOnTheSampleClock) {
    audio::AudioSystem system;
    ASSERT_TRUE(system.init(audio::DeviceSettings{audio::Backend::Offline, 1, 44100, 30}));
    test::ToneStream tone;
    tone.open(system);
    ASSERT_TRUE(system.setMasterVolume(50));
    std::vector<float> warmup(2 * 4410);
    ASSERT_TRUE(system.render(warmup.data(), 4410));  // the master volume's glide is over

    audio::AirTap tap(64);
    system.setAirTap(&tap);
    std::vector<float> out(2 * 3000);
    ASSERT_TRUE(system.render(out.data(), 3000));
    system.setAirTap(nullptr);
    ASSERT_TRUE(system.render(warmup.data(), 1000));  // not tapped any more

    std::vector<float> tapped;
    audio::AirBlock block;
    std::uint64_t expectedClock = 4410;
    while (tap.pop(block)) {
        EXPECT_EQ(block.clock, expectedClock);
        expectedClock += block.frames;
        for (std::uint32_t i = 0; i < block.frames; ++i) {
            tapped.push_back(block.samples[i].left);
            tapped.push_back(block.samples[i].right);
        }
    }
    EXPECT_EQ(tapped, out);
    float peak = 0;
    for (float v : tapped) {
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_NEAR(peak, 0.2f, 0.01f);  // 0.4 at half volume
}

TEST(AirTap, FullRingDropsAndCountsWithoutTouchingWhatIsQueued) {
    audio::AirTap tap(2);
    std::vector<float> frames(2 * audio::AirBlock::kFrames * 3, 0.25f);
    tap.push(frames.data(), audio::AirBlock::kFrames * 3, 100);
    EXPECT_EQ(tap.droppedFrames(), audio::AirBlock::kFrames);
    audio::AirBlock block;
    ASSERT_TRUE(tap.pop(block));
    EXPECT_EQ(block.clock, 100u);
    ASSERT_TRUE(tap.pop(block));
    EXPECT_EQ(block.clock, 100u + audio::AirBlock::kFrames);
    EXPECT_FALSE(tap.pop(block));
    // Room again after reading.
    tap.push(frames.data(), 10, 5000);
    ASSERT_TRUE(tap.pop(block));
    EXPECT_EQ(block.frames, 10u);
    EXPECT_EQ(block.samples[9].right, 0.25f);
}

}  // namespace
}  // namespace noctiva::broadcast
