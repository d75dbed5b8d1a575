// A window's thread that is busy across a transition changes nothing that is heard or reported:
// the transition was armed on the sample clock ahead of it, and the late tick catches up.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "playout_fixture.hpp"

namespace noctiva::automation {
namespace {

using test::PlayoutRig;
using test::Points;

struct Track {
    float level;
    double seconds;
};

// Where the main tick is withheld, around the frames of the transitions of an undisturbed run.
enum class Hold { AroundEachJoin, AcrossFirstTwoJoins };

struct Case {
    const char* name;
    float mix;
    float fade;
    std::vector<Track> tracks;
    Hold hold;
    double holdMs;  // how long
    double playMs;  // how long the air is rendered after the first start
};

// What a run leaves behind, for comparing one with another.
struct Air {
    std::vector<float> out;
    std::vector<PlayoutEvent> events;
    std::vector<std::string> reports;
    std::uint64_t heldTicks = 0;
};

class ArmedTransitions : public ::testing::TestWithParam<Case> {
  protected:
    // The tracks are shared by the runs (events name their files); each run has its own data
    // folder (and so its own air report).
    void SetUp() override {
        int n = 0;
        for (const Track& t : GetParam().tracks) {
            files_.push_back(test::WriteLevelWav(tracks_.file("t" + std::to_string(n++) + ".wav"),
                                                 t.level, t.seconds));
        }
    }

    Air Play(const std::vector<std::pair<double, double>>& holds) {
        PlayoutRig rig;
        rig.Make();
        rig.playout_->SetCrossfade(Points(GetParam().mix, GetParam().fade));
        for (const std::string& f : files_) {
            rig.Add(f);
        }
        rig.lists_.master().setHighlighted(0);
        for (const auto& [from, to] : holds) {
            rig.driver_.HoldTicks(from, to);
        }
        rig.Run(100);
        rig.playout_->aPlay();
        rig.Run(GetParam().playMs);
        Air air{rig.out_, rig.recorder_.events, rig.recorder_.reports, rig.driver_.HeldTicks()};
        rig.playout_.reset();
        return air;
    }

    // The ms of each transition's first frame in an undisturbed run: a start or a fade.
    static std::vector<double> Joins(const Air& air) {
        std::vector<double> joins;
        bool first = true;
        for (const PlayoutEvent& e : air.events) {
            if (e.kind == PlayoutEvent::Kind::Start && first) {
                first = false;
                continue;
            }
            if (e.kind == PlayoutEvent::Kind::Start || e.kind == PlayoutEvent::Kind::Fade) {
                const double ms = PlayoutRig::Ms(e.frame);
                if (joins.empty() || ms - joins.back() > 3000) {
                    joins.push_back(ms);
                }
            }
        }
        return joins;
    }

    noctiva::test::TempDir tracks_;
    std::vector<std::string> files_;
};

TEST_P(ArmedTransitions, AStalledTickChangesNothingHeardOrReported) {
    const Case& c = GetParam();
    const Air calm = Play({});
    const std::vector<double> joins = Joins(calm);
    ASSERT_GE(joins.size(), c.hold == Hold::AcrossFirstTwoJoins ? 2u : 1u);

    std::vector<std::pair<double, double>> holds;
    if (c.hold == Hold::AroundEachJoin) {
        for (const double j : joins) {
            holds.emplace_back(j - c.holdMs / 2, j + c.holdMs / 2);
        }
    } else {
        // One stall from before the first join to past the second.
        ASSERT_LT(joins[1] - joins[0], c.holdMs - 1000);
        holds.emplace_back(joins[0] - 500, joins[0] - 500 + c.holdMs);
    }
    const Air stalled = Play(holds);
    ASSERT_GT(stalled.heldTicks, static_cast<std::uint64_t>(c.holdMs / 50) - 2);

    // Every sample the same: each start on its frame, each fade and cut where it was.
    ASSERT_EQ(stalled.out.size(), calm.out.size());
    std::size_t firstDiff = calm.out.size();
    for (std::size_t i = 0; i < calm.out.size(); ++i) {
        if (std::fabs(stalled.out[i] - calm.out[i]) > 1e-6f) {
            firstDiff = i;
            break;
        }
    }
    EXPECT_EQ(firstDiff, calm.out.size())
        << "the output differs from " << PlayoutRig::Ms(firstDiff / 2) << " ms on";

    // The same events on the same frames, and the same air report.
    ASSERT_EQ(stalled.events.size(), calm.events.size());
    for (std::size_t i = 0; i < calm.events.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + EventName(calm.events[i].kind) + " " +
                     std::to_string(PlayoutRig::Ms(calm.events[i].frame)) + " ms");
        EXPECT_EQ(EventName(stalled.events[i].kind), std::string(EventName(calm.events[i].kind)));
        EXPECT_EQ(stalled.events[i].frame, calm.events[i].frame);
        EXPECT_EQ(stalled.events[i].index, calm.events[i].index);
        EXPECT_EQ(stalled.events[i].deck, calm.events[i].deck);
    }
    EXPECT_EQ(stalled.reports, calm.reports);
    // And the undisturbed run did play the whole list through its transitions.
    const auto starts = std::count_if(calm.events.begin(), calm.events.end(), [](const auto& e) {
        return e.kind == PlayoutEvent::Kind::Start;
    });
    EXPECT_EQ(starts, static_cast<long>(c.tracks.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, ArmedTransitions,
    ::testing::Values(
        Case{"HardEnds3s",
             0,
             0,
             {{0.1f, 5}, {0.2f, 5}, {0.3f, 5}, {0.4f, 5}},
             Hold::AroundEachJoin,
             3000,
             21000},
        Case{"FadeBeforeMix3s",
             2.0f,
             3.0f,
             {{0.1f, 8}, {0.2f, 8}},
             Hold::AroundEachJoin,
             3000,
             15000},
        Case{"MixBeforeFade3s",
             3.0f,
             1.5f,
             {{0.1f, 8}, {0.2f, 8}},
             Hold::AroundEachJoin,
             3000,
             15000},
        Case{"FadeOnly3s", 0, 2.0f, {{0.1f, 8}, {0.2f, 8}}, Hold::AroundEachJoin, 3000, 17000},
        Case{"HardEndsTwoJoins12s",
             0,
             0,
             {{0.1f, 6}, {0.2f, 6}, {0.3f, 6}},
             Hold::AcrossFirstTwoJoins,
             12000,
             19000},
        Case{"CrossfadesTwoJoins12s",
             1.5f,
             2.0f,
             {{0.1f, 8}, {0.2f, 8}, {0.3f, 8}},
             Hold::AcrossFirstTwoJoins,
             12000,
             21000}),
    [](const auto& info) { return std::string(info.param.name); });

// What the operator changes before an armed transition sounds is what plays.
class ArmedChanges : public test::PlayoutFixture {
  protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        Add(Track("one.wav", 0.1f, 6.0));
        Add(Track("two.wav", 0.2f, 6.0));
        Add(Track("three.wav", 0.4f, 6.0));
        lists_.master().setHighlighted(0);
        Run(100);
        playout_->aPlay();
        t0_ = Ms(recorder_.Of(PlayoutEvent::Kind::Start).at(0).frame);
        // Well inside the arming horizon of the first join (at 5.95 s).
        Run(2000);
        ASSERT_TRUE(playout_->Armed()[0].active);
        ASSERT_EQ(playout_->Armed()[0].index, 1);
    }
    double t0_ = 0;
};

TEST_F(ArmedChanges, AnEntryDeletedAfterArmingDoesNotSound) {
    lists_.master().selectOnly(1);
    lists_.editDelete();
    Run(5000);
    const auto starts = recorder_.Of(PlayoutEvent::Kind::Start);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NE(starts[1].file.find("three.wav"), std::string::npos);
    EXPECT_NEAR(At(t0_ + 5990), 0.4f, 0.002f);
}

TEST_F(ArmedChanges, StopBeforeTheJoinLeavesNothingArmedToSound) {
    playout_->aStop();
    EXPECT_FALSE(playout_->Armed()[0].active);
    Run(6000);
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Start).size(), 1u);
    EXPECT_NEAR(At(t0_ + 6100), 0.0f, 1e-6f);
}

TEST_F(ArmedChanges, BreakBeforeTheJoinEndsTheAirAfterTheTrackOnAir) {
    playout_->SetBreak(true);
    Run(200);
    EXPECT_FALSE(playout_->Armed()[0].active);
    Run(5000);
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Start).size(), 1u);
    EXPECT_NEAR(At(t0_ + 5000), 0.1f, 0.002f);
    EXPECT_NEAR(At(t0_ + 6100), 0.0f, 1e-6f);
}

TEST_F(ArmedChanges, PauseHoldsTheArmedJoinBackUntilResumed) {
    playout_->aPause();
    Run(3000);
    playout_->aPause();
    Run(5000);
    const auto starts = recorder_.Of(PlayoutEvent::Kind::Start);
    ASSERT_EQ(starts.size(), 2u);
    // Paused for 3 s (and a tick of re-arming): the join comes 3 s later than planned.
    EXPECT_NEAR(Ms(starts[1].frame) - t0_, 5950 + 3000, 60);
    EXPECT_NEAR(FirstChange(Ms(starts[1].frame) - 500, 0.1f, 0.05f), Ms(starts[1].frame), 1.0);
}

}  // namespace
}  // namespace noctiva::automation
