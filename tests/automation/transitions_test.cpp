#include <chrono>
#include <cmath>
#include <thread>

#include "playout_fixture.hpp"

namespace noctiva::automation {
namespace {

using test::PlayoutFixture;
using test::Points;

// Track 1 is 1 s at level 0.1, track 2 is 1 s at level 0.2, track 3 at 0.4; the output is the sum
// of what each deck plays, so every start, fade and cut shows in the level.
class Transitions : public PlayoutFixture {
  protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        Add(Track("one.wav", 0.1f, 1.0));
        Add(Track("two.wav", 0.2f, 1.0));
        Add(Track("three.wav", 0.4f, 1.0));
        lists_.master().setHighlighted(0);
    }
    // Starts playing at a tick, so times below are counted from the first start event.
    double StartPlay() {
        Run(100);
        playout_->aPlay();
        return Ms(recorder_.Of(PlayoutEvent::Kind::Start).at(0).frame);
    }
    double StartOf(int n) const {
        return Ms(recorder_.Of(PlayoutEvent::Kind::Start).at(static_cast<std::size_t>(n)).frame);
    }
};

TEST_F(Transitions, WithoutPointsTheNextTrackStartsOnTheSampleOfTheCut) {
    const double t0 = StartPlay();
    Run(3100);
    const auto starts = recorder_.Of(PlayoutEvent::Kind::Start);
    ASSERT_GE(starts.size(), 3u);
    // Each track is cut 50 ms before its end and the next starts on that frame.
    EXPECT_NEAR(StartOf(1) - t0, 950.0, 1.0);
    EXPECT_NEAR(StartOf(2) - StartOf(1), 950.0, 1.0);
    EXPECT_NEAR(At(t0 + 900), 0.1f, 0.002f);
    EXPECT_NEAR(At(t0 + 960), 0.2f, 0.002f);
    EXPECT_NEAR(FirstChange(t0 + 900, 0.1f, 0.05f), t0 + 950, 1.0);
    // No gap: between the first start and the last track's cut the level only dips for the
    // 2 ms fade that makes each cut click-free, never to silence for even a millisecond.
    int quiet = 0, longestQuiet = 0;
    for (std::size_t i = static_cast<std::size_t>(t0 * 44.1) + 1;
         i < static_cast<std::size_t>((StartOf(2) + 940) * 44.1); ++i) {
        quiet = out_[2 * i] < 0.01f ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(longestQuiet, 44);
    // The first Play hands the idle deck A over, so the first track plays on B.
    EXPECT_EQ(starts[0].deck, 'B');
    EXPECT_EQ(starts[1].deck, 'A');
    EXPECT_EQ(starts[2].deck, 'B');
    EXPECT_EQ(starts[1].index, 1);
}

TEST_F(Transitions, AMixPointStartsTheNextTrackOverTheEndingOne) {
    playout_->SetCrossfade(Points(0.3f, 0.0f));
    const double t0 = StartPlay();
    Run(1200);
    EXPECT_NEAR(StartOf(1) - t0, 700.0, 1.0);
    EXPECT_NEAR(At(t0 + 690), 0.1f, 0.002f);
    EXPECT_NEAR(At(t0 + 710), 0.3f, 0.003f);  // both at full volume
    EXPECT_NEAR(At(t0 + 960), 0.2f, 0.003f);  // the old one cut 50 ms before its end
    EXPECT_TRUE(recorder_.Of(PlayoutEvent::Kind::Fade).empty());
}

TEST_F(Transitions, AFadePointFadesTheTrackThenTheNextFollows) {
    playout_->SetCrossfade(Points(0.0f, 0.4f));
    const double t0 = StartPlay();
    Run(1500);
    const auto fades = recorder_.Of(PlayoutEvent::Kind::Fade);
    ASSERT_FALSE(fades.empty());
    EXPECT_NEAR(Ms(fades[0].frame) - t0, 600.0, 1.0);
    EXPECT_NEAR(FirstChange(t0 + 500, 0.1f, 0.0002f), t0 + 600, 1.0);
    // Half-way through the 400 ms ramp (100 steps of 4 ms) the level is half.
    EXPECT_NEAR(At(t0 + 800), 0.05f, 0.003f);
    // The ramp glides: no step between neighbouring samples bigger than a step's share.
    float biggest = 0;
    for (double ms = t0 + 601; ms < t0 + 940; ms += 1000.0 / kRate) {
        biggest = std::max(biggest, std::fabs(At(ms) - At(ms + 1000.0 / kRate)));
    }
    EXPECT_LT(biggest, 0.001f);
    // No overlap: the next track starts after the cut.
    EXPECT_NEAR(StartOf(1) - t0, 950.0, 1.0);
}

TEST_F(Transitions, MixBeforeFadeStartsTheNextThenFadesTheOld) {
    playout_->SetCrossfade(Points(0.5f, 0.3f));
    const double t0 = StartPlay();
    Run(1200);
    EXPECT_NEAR(StartOf(1) - t0, 500.0, 1.0);
    const auto fades = recorder_.Of(PlayoutEvent::Kind::Fade);
    ASSERT_FALSE(fades.empty());
    EXPECT_NEAR(Ms(fades[0].frame) - t0, 700.0, 1.0);
    EXPECT_EQ(fades[0].deck, 'B');
    EXPECT_NEAR(At(t0 + 600), 0.3f, 0.003f);
    EXPECT_NEAR(At(t0 + 850), 0.2f + 0.05f, 0.004f);  // half-way down the 300 ms fade
    EXPECT_EQ(playout_->Debug().FadeObj, "B");        // the decks have swapped
}

TEST_F(Transitions, FadeBeforeMixFadesFirstThenStartsTheNext) {
    playout_->SetCrossfade(Points(0.3f, 0.5f));
    const double t0 = StartPlay();
    Run(1200);
    const auto fades = recorder_.Of(PlayoutEvent::Kind::Fade);
    ASSERT_FALSE(fades.empty());
    EXPECT_NEAR(Ms(fades[0].frame) - t0, 500.0, 1.0);
    EXPECT_NEAR(StartOf(1) - t0, 700.0, 1.0);
    EXPECT_NEAR(At(t0 + 690), 0.1f * 0.6f, 0.003f);
    EXPECT_NEAR(At(t0 + 710), 0.1f * 0.58f + 0.2f, 0.004f);
}

TEST_F(Transitions, EqualPointsFireInOneTickFadeFirst) {
    playout_->SetCrossfade(Points(0.4f, 0.4f));
    const double t0 = StartPlay();
    Run(1200);
    const auto fades = recorder_.Of(PlayoutEvent::Kind::Fade);
    ASSERT_FALSE(fades.empty());
    EXPECT_NEAR(Ms(fades[0].frame) - t0, 600.0, 1.0);
    EXPECT_NEAR(StartOf(1) - t0, 600.0, 1.0);
    // The fade event comes before the start event.
    std::size_t fadeAt = 0, startAt = 0;
    for (std::size_t i = 0; i < recorder_.events.size(); ++i) {
        if (recorder_.events[i].kind == PlayoutEvent::Kind::Fade && fadeAt == 0)
            fadeAt = i;
        if (recorder_.events[i].kind == PlayoutEvent::Kind::Start && i > 0 && startAt == 0)
            startAt = i;
    }
    EXPECT_LT(fadeAt, startAt);
}

TEST_F(Transitions, APointOfZeroCountsAsOff) {
    config::CrossfadeSettings s = Points(0.0f, 0.0f);
    s.Music.MixOn = 1;
    s.Music.FadeOn = 1;
    playout_->SetCrossfade(s);
    EXPECT_EQ(playout_->MixTable().entries[1].MixOn, 0);
    EXPECT_EQ(playout_->MixTable().entries[1].FadeOn, 0);
    const double t0 = StartPlay();
    Run(1200);
    EXPECT_NEAR(StartOf(1) - t0, 950.0, 1.0);
    EXPECT_TRUE(recorder_.Of(PlayoutEvent::Kind::Fade).empty());
}

TEST_F(Transitions, PauseHoldsARamp) {
    playout_->SetCrossfade(Points(0.0f, 0.8f));
    const double t0 = StartPlay();
    Run(400);  // the fade starts at 200 ms
    playout_->aPause();
    const float held = At(t0 + 390);
    Run(500);
    EXPECT_EQ(playout_->CurrentDeck().GetState(), engine::kStatePause);
    EXPECT_TRUE(playout_->IsFading());
    playout_->aPause();
    Run(20);
    EXPECT_NEAR(At(t0 + 902), held, 0.003f);  // goes on from where it was
    EXPECT_LT(At(t0 + 915), At(t0 + 902));
    Run(200);
    // 100 ms more of the ramp: another eighth of the way down.
    EXPECT_NEAR(At(t0 + 1002), held - 0.1f / 8, 0.003f);
}

TEST_F(Transitions, ATrackHandedOverWhilePausedFadesWhenResumedInsteadOfComingBackInFull) {
    lists_.master().clear();
    Add(Track("one.wav", 0.1f, 1.0));
    Add(Track("long.wav", 0.2f, 3.0));
    lists_.master().setHighlighted(0);
    playout_->SetCrossfade(Points(0.0f, 0.4f));
    const double t0 = StartPlay();
    Run(300);
    playout_->aPause();
    Run(100);
    playout_->aNextTrack();  // long starts; one, paused, is handed over to its fade
    Run(200);
    EXPECT_NEAR(At(t0 + 550), 0.2f, 0.002f);  // one stays silent while paused
    playout_->aPause();
    Run(50);
    EXPECT_TRUE(recorder_.Of(PlayoutEvent::Kind::Fade).empty());  // nothing fades while paused
    playout_->aPause();  // both resume: one fades out over its 400 ms from where it stood
    Run(500);
    // The fade is reported when it is heard: from the resume.
    const auto fades = recorder_.Of(PlayoutEvent::Kind::Fade);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].file, lists_.master().fields(0).FileName);
    EXPECT_NEAR(Ms(fades[0].frame) - t0, 650.0, 1.0);
    EXPECT_NEAR(At(t0 + 850), 0.2f + 0.05f, 0.004f);
    EXPECT_NEAR(At(t0 + 1100), 0.2f, 0.002f);
    // It glides down and is never cut while it can still be heard.
    float biggest = 0;
    for (double ms = t0 + 660; ms < t0 + 1140; ms += 1000.0 / kRate) {
        biggest = std::max(biggest, std::fabs(At(ms) - At(ms + 1000.0 / kRate)));
    }
    EXPECT_LT(biggest, 0.002f);
}

TEST_F(Transitions, ATrackHandedOverWhilePausedAndNeverResumedDoesNotHoldUpTheNextFade) {
    playout_->SetCrossfade(Points(0.0f, 0.4f));
    StartPlay();
    Run(300);
    playout_->aPause();
    Run(100);
    playout_->aNextTrack();  // two starts; one stays paused, holding its ramp
    const double two = StartOf(1);
    Run(850);  // before two ends and three starts on the deck one was on
    // Two fades at its own point (600 ms in), over one that never sounds again.
    const auto fades = recorder_.Of(PlayoutEvent::Kind::Fade);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].file, lists_.master().fields(1).FileName);
    EXPECT_NEAR(Ms(fades[0].frame) - two, 600.0, 1.0);
    EXPECT_NEAR(At(two + 800), 0.1f, 0.003f);
    EXPECT_EQ(playout_->OtherDeck().GetState(), engine::kStateStop);
}

TEST_F(Transitions, PointsLandOnTheMillisecondSetNotTruncatedFromTheStoredFloat) {
    // 0.7 and 0.9 are stored as 0.69999999 and 0.89999998: truncated they were a millisecond
    // short, so both points came 1 ms late.
    playout_->SetCrossfade(Points(0.7f, 0.9f));
    const double t0 = StartPlay();
    Run(1200);
    const auto fades = recorder_.Of(PlayoutEvent::Kind::Fade);
    ASSERT_FALSE(fades.empty());
    EXPECT_NEAR(Ms(fades[0].frame) - t0, 100.0, 0.05);
    EXPECT_NEAR(StartOf(1) - t0, 300.0, 0.05);
    // 100 steps of 9 ms: half-way down 450 ms after the fade began, over the next track.
    EXPECT_NEAR(At(t0 + 550), 0.05f + 0.2f, 0.003f);
}

TEST_F(Transitions, EventsDescribeTheirOwnTrackAndComeInOutputOrder) {
    lists_.master().clear();
    Add(Track("one.wav", 0.1f, 1.0));
    Add(Track("ad.wav", 0.2f, 1.0, "advert"));
    Add(Track("three.wav", 0.4f, 1.0));
    lists_.master().setHighlighted(0);
    playout_->JingleSlots[1] = Track("jingle.wav", 0.05f, 0.1);
    // The advert starts at the mix point while one plays on; one's fade comes after it.
    playout_->SetCrossfade(Points(0.5f, 0.3f));
    const double t0 = StartPlay();
    // The fade is decided at the tick before its frame; a jingle fired in between lands
    // earlier on the output and is told first.
    Run(690);
    playout_->PlayJingl(1);
    Run(400);
    const auto starts = recorder_.Of(PlayoutEvent::Kind::Start);
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[1].file, lists_.master().fields(1).FileName);
    EXPECT_EQ(starts[1].index, 1);
    EXPECT_EQ(starts[1].category, 2);
    const auto fades = recorder_.Of(PlayoutEvent::Kind::Fade);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_NEAR(Ms(fades[0].frame) - t0, 700.0, 1.0);
    EXPECT_EQ(fades[0].file, lists_.master().fields(0).FileName);
    EXPECT_EQ(fades[0].index, 0);
    EXPECT_EQ(fades[0].category, 1);
    ASSERT_EQ(recorder_.Of(PlayoutEvent::Kind::Jingle).size(), 1u);
    for (std::size_t i = 1; i < recorder_.events.size(); ++i) {
        EXPECT_LE(recorder_.events[i - 1].frame, recorder_.events[i].frame)
            << EventName(recorder_.events[i - 1].kind) << " told before "
            << EventName(recorder_.events[i].kind);
    }
}

TEST_F(Transitions, StopDuringTheOverlapStopsTheNewDeckAndFadesTheCurrent) {
    playout_->SetCrossfade(Points(0.5f, 0.3f));
    const double t0 = StartPlay();
    Run(600);  // the next track started at 500 ms; the old one fades at 700
    playout_->aStop();
    Run(50);
    EXPECT_EQ(playout_->OtherDeck().GetState(), engine::kStateStop);
    EXPECT_EQ(lists_.master().highlighted(), -1);
    EXPECT_TRUE(playout_->StopRequested());
    Run(600);
    EXPECT_NEAR(At(t0 + 1200), 0.0f, 1e-6f);
}

}  // namespace
}  // namespace noctiva::automation

namespace noctiva::automation {
namespace {

TEST_F(Transitions, TheLastEntryFadesOutThenTheAirStopsOrTheListStartsAgain) {
    playout_->SetCrossfade(Points(0.0f, 0.3f));
    lists_.master().setHighlighted(2);
    Run(100);
    playout_->aPlay();
    Run(1500);
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Start).size(), 1u);
    EXPECT_EQ(lists_.master().highlighted(), -1);
    EXPECT_EQ(At(1400), 0.0f);

    // With the repeat list the first entry starts right after the fade.
    recorder_.events.clear();
    playout_->SetRepeatList(true);
    lists_.master().setHighlighted(2);
    playout_->aPlay();
    const double t0 = StartOf(0);
    Run(1200);
    const auto starts = recorder_.Of(PlayoutEvent::Kind::Start);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].index, 0);
    EXPECT_NEAR(StartOf(1) - t0, 950.0, 1.0);
}

TEST_F(Transitions, TheLastEntryWithBothPointsFadesAndTheAirStops) {
    playout_->SetCrossfade(Points(0.5f, 0.3f));
    lists_.master().setHighlighted(2);
    Run(100);
    playout_->aPlay();
    Run(1500);
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Start).size(), 1u);
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Fade).size(), 1u);
    EXPECT_EQ(lists_.master().highlighted(), -1);
    EXPECT_FALSE(playout_->MixFlag());
}

TEST(FadeThread, StopFadeNowNeverDeadlocksAgainstTheTimerThread) {
    noctiva::test::TempDir dir;
    base::RealClock clock;
    engine::AudioContext context(config::OutputSettings{},
                                 engine::AudioContextOptions{audio::Backend::Null, 30, 0}, clock);
    test::Recorder recorder;
    playlists::RowClipboard clipboard;
    playlists::MediaTrackInfo info(dir.file("nocd"));
    playlists::PlaylistSet lists(clipboard, info, recorder);
    ThreadFadeTimer timer;
    PlayoutOptions options;
    options.dataFolder = dir.path() + "/";
    Playout playout(context, lists, timer, recorder, recorder, options);
    playout.InitDevice();
    for (int i = 0; i < 3; ++i) {
        lists.AddFile(test::WriteLevelWav(dir.file("t" + std::to_string(i) + ".wav"), 0.1f, 5.0));
    }
    // 100 steps of 1 ms: the timer thread steps as fast as it can while this thread hands over.
    playout.SetCrossfade(Points(0.0f, 0.1f));
    lists.master().setHighlighted(0);
    for (int i = 0; i < 200; ++i) {
        playout.aPlay();
        std::this_thread::sleep_for(std::chrono::microseconds(300 + 37 * (i % 7)));
        playout.tick();
        if (i % 3 == 0) {
            playout.aNextTrack();
        }
        if (i % 5 == 0) {
            playout.aStop();
            lists.master().setHighlighted(i % 3);
        }
    }
    playout.aStop();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (playout.IsFading() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(playout.IsFading());
    EXPECT_EQ(lists.master().highlighted(), -1);
}

}  // namespace
}  // namespace noctiva::automation
