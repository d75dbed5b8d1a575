#include "automation/profile_apply.hpp"

#include <limits>

#include "playout_fixture.hpp"

namespace noctiva::automation {
namespace {

using test::PlayoutFixture;

// What a damaged profile holds never reaches the core: the mix point of 1e10 s and the silence
// interval of zero arrive clamped, and the caller gets one line for each.
TEST_F(PlayoutFixture, AProfileOutOfRangeIsClampedBeforeTheCore) {
    config::Profile profile;
    profile.Crossfade.Settings.Music = config::MixTableEntry{1e10f, 0.0f, 1, 0, {0, 0}};
    profile.Crossfade.Settings.Jingle.Fade = std::numeric_limits<float>::infinity();
    profile.QuietDetection = {true, 0, 1, ""};
    const ApplyProfileResult result = ApplyProfile(profile, {}, *playout_);
    EXPECT_EQ(playout_->MixTable().entries[1].Mix, 10.0f);
    EXPECT_EQ(playout_->MixTable().entries[3].Fade, 10.0f);
    EXPECT_EQ(playout_->Quiet.QuietInterval, 1);
    EXPECT_EQ(result.clampedValues.size(), 3u);
    EXPECT_TRUE(result.badScheduleRows.empty());
}

}  // namespace
}  // namespace noctiva::automation
