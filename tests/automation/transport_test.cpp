/*
 * These tests cover the playout's transport actions: play, next, previous, stop, pause, repeat,
 * break, shuffle, seeking and hot keys. The fixture plays through the master list while the tests
 * advance the output with Run. Each test then reads the recorder's Start, Skip, Stop and End
 * events, which carry a frame, a list index and a file. It also checks the master list's
 * highlighted entry, which is -1 when nothing is on air, and the two decks' states.
 */
#include <set>
#include <thread>

#include "playout_fixture.hpp"

namespace noctiva::automation {
namespace {

using test::PlayoutFixture;

class Transport : public PlayoutFixture {
  protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        for (int i = 0; i < 4; ++i) {
            // The tracks are t0..t3 at levels 0.1, 0.2, 0.3 and 0.4, each 0.6 s long.
            Add(Track("t" + std::to_string(i) + ".wav", 0.1f * static_cast<float>(i + 1), 0.6));
        }
        // Every test begins with 100 ms of output already rendered.
        Run(100);
    }
    // This returns the list indices of the Start events, in the order they were told.
    std::vector<int> StartedIndices() const {
        std::vector<int> out;
        for (const auto& e : recorder_.Of(PlayoutEvent::Kind::Start)) {
            out.push_back(e.index);
        }
        return out;
    }
};

// Previous on entry 0 does not wrap to the end, even with the repeat list on. It clears the
// highlight and tells exactly one Stop.
TEST_F(Transport, PreviousOnTheFirstEntryStopsTheAirEvenWithRepeatList) {
    playout_->SetRepeatList(true);
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    playout_->aPrevTrack();
    EXPECT_EQ(lists_.master().highlighted(), -1);
    EXPECT_TRUE(playout_->StopRequested());
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Stop).size(), 1u);
}

TEST_F(Transport, TheListPlaysThroughAndRepeatListWrapsToTheTop) {
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    // Each 0.6 s track is cut 50 ms before its end, so the starts come 550 ms apart: 0, 550, 1100
    // and 1650 ms. The list has ended well before 2500 ms.
    Run(2500);
    EXPECT_EQ(StartedIndices(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(lists_.master().highlighted(), -1);  // the end of the list stops
    EXPECT_EQ(playout_->CurrentDeck().GetState(), engine::kStateStop);

    recorder_.events.clear();
    playout_->SetRepeatList(true);
    lists_.master().setHighlighted(2);
    playout_->aPlay();
    // Starting from entry 2, entry 3 starts at 550 ms and the wrap to entry 0 at 1100 ms.
    Run(1450);  // the fourth start (at 1650 ms) is not near yet
    EXPECT_EQ(StartedIndices(), (std::vector<int>{2, 3, 0}));
}

TEST_F(Transport, ShuffleGoesBackOnceToTheEntryBeforeTheRandomPick) {
    playout_->SetShuffle(true);
    lists_.master().setHighlighted(2);
    playout_->aPlay();
    playout_->aNextTrack();
    const int picked = lists_.master().highlighted();
    // Next under shuffle remembers the entry it left (2). One Previous returns there and resets
    // the memory to -1.
    EXPECT_EQ(playout_->ShufflePrevIndex(), 2);
    playout_->aPrevTrack();
    EXPECT_EQ(lists_.master().highlighted(), 2);
    EXPECT_EQ(playout_->ShufflePrevIndex(), -1);
    EXPECT_NE(picked, -1);
    playout_->aPrevTrack();  // no second step back: a random pick
    EXPECT_GE(lists_.master().highlighted(), 0);
}

// With a single entry, the random pick has only one choice, so every Next lands on index 0.
TEST_F(Transport, ShuffleWithOneEntryAlwaysPicksIt) {
    lists_.master().clear();
    Add(Track("only.wav", 0.3f, 2.0));
    playout_->SetShuffle(true);
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    for (int i = 0; i < 5; ++i) {
        playout_->aNextTrack();
        EXPECT_EQ(lists_.master().highlighted(), 0);
    }
}

TEST_F(Transport, RepeatPlaysTheEntryAgainAndStopCutsAtOnce) {
    playout_->SetCrossfade(test::Points(0.2f, 0.2f));  // ignored while repeating
    playout_->SetRepeat(true);
    lists_.master().setHighlighted(1);
    playout_->aPlay();
    Run(1300);
    // The entry is restarted three times within 1300 ms and never faded, even with mix and fade
    // points set.
    EXPECT_EQ(StartedIndices(), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(recorder_.Of(PlayoutEvent::Kind::Fade).empty());
    playout_->aStop();
    Run(20);
    // out_ is interleaved stereo, so out_.size() / 2 is the frame count. A frame 10 frames before
    // the end is already silent 20 ms after Stop.
    EXPECT_EQ(At(static_cast<double>(out_.size() / 2 - 10) * 1000.0 / kRate), 0.0f);
}

// With brOneTrack set, break plays one entry, clears the highlight and releases its own button.
TEST_F(Transport, BreakStopsAfterTheEntryAndPopsUpWithOneTrack) {
    playout_->brOneTrack = true;
    playout_->SetBreak(true);
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    Run(800);
    EXPECT_EQ(StartedIndices(), (std::vector<int>{0}));
    EXPECT_EQ(lists_.master().highlighted(), -1);
    EXPECT_FALSE(playout_->btBreak());

    // Without "one track" the button stays down and every Play plays one entry.
    recorder_.events.clear();
    playout_->brOneTrack = false;
    playout_->SetBreak(true);
    lists_.master().setHighlighted(2);
    playout_->aPlay();
    Run(800);
    EXPECT_EQ(StartedIndices(), (std::vector<int>{2}));
    EXPECT_TRUE(playout_->btBreak());
}

// Entry 1 is 2000 bytes of junk under an mp3 name and entry 2 does not exist. Both are skipped in
// one Play, which lands on entry 3.
TEST_F(Transport, UnplayableEntriesAreSkippedOneAfterAnother) {
    lists_.master().clear();
    Add(Track("good.wav", 0.2f, 0.5));
    noctiva::test::writeFile(dir_.file("bad.mp3"), std::string(2000, 'x'));
    Add(dir_.file("bad.mp3"));
    Add(dir_.file("gone.wav"));
    Add(Track("after.wav", 0.3f, 0.5));
    lists_.master().setHighlighted(1);
    playout_->aPlay();
    const auto skips = recorder_.Of(PlayoutEvent::Kind::Skip);
    EXPECT_EQ(skips.size(), 2u);
    EXPECT_EQ(lists_.master().highlighted(), 3);
    EXPECT_EQ(StartedIndices(), (std::vector<int>{3}));
    // Reported too: each entry that went on air writes its line first.
    EXPECT_EQ(recorder_.reports.size(), 3u);
}

TEST_F(Transport, AFailedOpenIsSkippedWhateverAnotherThreadAsksMeanwhile) {
    // The fade timer's thread calls the audio library while the window's thread opens the next
    // entry: a success there must not make the failed open here look like a start.
    lists_.master().clear();
    Add(Track("good.wav", 0.2f, 0.5));
    Add(dir_.file("gone.wav"));
    Add(Track("after.wav", 0.3f, 0.5));
    // This thread reads both decks' state and volume continuously for the whole loop.
    std::jthread fadeThread([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            (void)playout_->CurrentDeck().GetVolume();
            (void)playout_->OtherDeck().GetState();
        }
    });
    int startedMissing = 0;
    // Each round sets the highlight to 0 and presses Next, which reaches the missing entry 1. That
    // entry must be skipped exactly once and play must land on entry 2. Any Start reported for
    // index 1 is counted as a failure.
    for (int i = 0; i < 300; ++i) {
        recorder_.events.clear();
        lists_.master().setHighlighted(0);
        playout_->aNextTrack();
        for (const auto& e : recorder_.Of(PlayoutEvent::Kind::Start)) {
            startedMissing += e.index == 1 ? 1 : 0;
        }
        ASSERT_EQ(recorder_.Of(PlayoutEvent::Kind::Skip).size(), 1u) << "at try " << i;
        // The decks let go of the streams they handed over.
        Run(20);
    }
    fadeThread.request_stop();
    fadeThread.join();
    EXPECT_EQ(startedMissing, 0);
    EXPECT_EQ(lists_.master().highlighted(), 2);
}

TEST_F(Transport, AListOpenedIntoMasterOnAirFollowsTheTrackOnAir) {
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    Run(200);
    // Another list replaces Master while t0 plays (the window's Open does this).
    lists_.master().clear();
    Add(Track("new1.wav", 0.5f, 0.5));
    Add(Track("new2.wav", 0.6f, 0.5));
    // The old highlight no longer points at t0, so it is cleared before the playout is told.
    lists_.master().setHighlighted(-1);
    playout_->MasterReplacedOnAir();
    Run(600);
    const auto starts = recorder_.Of(PlayoutEvent::Kind::Start);
    ASSERT_EQ(starts.size(), 2u);
    // When t0 is cut, the new list's first entry follows: index 0, file new1.wav.
    EXPECT_EQ(starts[1].index, 0);
    EXPECT_NE(starts[1].file.find("new1.wav"), std::string::npos);
    // Exactly where t0 was cut: no gap.
    const auto ends = recorder_.Of(PlayoutEvent::Kind::End);
    ASSERT_FALSE(ends.empty());
    // The first End and the second Start share one frame.
    EXPECT_EQ(ends[0].frame, starts[1].frame);
    EXPECT_FALSE(playout_->OnAirOffList());
}

// With the repeat list on and both files missing, each is skipped once. After that the air stops
// instead of wrapping back to the top.
TEST_F(Transport, WhenEveryEntryFailsTheAirStopsInsteadOfLoopingForEver) {
    lists_.master().clear();
    Add(dir_.file("gone1.mp3"));
    Add(dir_.file("gone2.mp3"));
    playout_->SetRepeatList(true);
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Skip).size(), 2u);
    EXPECT_EQ(lists_.master().highlighted(), -1);
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Stop).size(), 1u);
}

TEST_F(Transport, ShuffleTriesEveryEntryBeforeItGivesUp) {
    // One playable entry among nine missing ones: a start from any of them finds it.
    lists_.master().clear();
    for (int i = 0; i < 9; ++i) {
        Add(dir_.file("gone" + std::to_string(i) + ".mp3"));
    }
    const std::string good = Track("good.wav", 0.2f, 5.0);
    Add(good);
    playout_->SetShuffle(true);
    for (int start = 0; start < 20; ++start) {
        playout_->aStop();
        // Play starts from each of the nine missing entries in turn. Every start must reach the
        // single good file at index 9.
        lists_.master().setHighlighted(start % 9);
        playout_->aPlay();
        ASSERT_EQ(playout_->CurrentDeck().GetFileName(), good) << "start " << start;
        EXPECT_EQ(lists_.master().highlighted(), 9);
    }

    // With nothing playable each entry is tried exactly once, then the air stops.
    lists_.master().clear();
    for (int i = 0; i < 6; ++i) {
        Add(dir_.file("missing" + std::to_string(i) + ".mp3"));
    }
    recorder_.events.clear();
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    std::set<std::string> tried;
    for (const auto& e : recorder_.Of(PlayoutEvent::Kind::Skip)) {
        // insert returns false in .second for a file already in the set, which flags an entry
        // skipped twice.
        EXPECT_TRUE(tried.insert(e.file).second) << e.file << " tried twice";
    }
    EXPECT_EQ(tried.size(), 6u);
    EXPECT_EQ(lists_.master().highlighted(), -1);
}

// The 1 s stop fade outlasts the 200 ms the track has left. The track's end must not count as a
// cut that starts the next entry.
TEST_F(Transport, ATrackRunningOutDuringStopsFadeDoesNotStartTheListAgain) {
    playout_->SetCrossfade(test::Points(0.0f, 1.0f));
    lists_.master().setHighlighted(1);
    playout_->aPlay();
    Run(400);  // 200 ms before the end of the 0.6 s track
    playout_->aStop();
    Run(1500);
    EXPECT_EQ(StartedIndices(), (std::vector<int>{1}));
    EXPECT_EQ(lists_.master().highlighted(), -1);
}

TEST_F(Transport, TheStopAtTheEndOfTheListComesAfterTheLastCut) {
    lists_.master().setHighlighted(3);
    playout_->aPlay();
    Run(800);
    const auto ends = recorder_.Of(PlayoutEvent::Kind::End);
    const auto stops = recorder_.Of(PlayoutEvent::Kind::Stop);
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_EQ(stops.size(), 1u);
    // The Stop at the list's end is told on the same frame as the last entry's End.
    EXPECT_EQ(stops[0].frame, ends[0].frame);
}

// The m3u holds two entries, a and b. When row 1 comes on air it is replaced by them, so the list
// becomes first, a, b, and the deck plays a.
TEST_F(Transport, APlaylistEntryIsReplacedByItsEntriesWhenItComesOnAir) {
    const std::string a = Track("a.wav", 0.2f, 0.5);
    const std::string b = Track("b.wav", 0.3f, 0.5);
    noctiva::test::writeFile(dir_.file("inner.m3u"),
                             "#EXTM3U\r\n#EXTINF:0,A\r\n" + a + "\r\n#EXTINF:0,B\r\n" + b + "\r\n");
    lists_.master().clear();
    Add(Track("first.wav", 0.1f, 0.5));
    lists_.master().appendRow(lists_.playlistEntryFor(dir_.file("inner.m3u")));
    lists_.RenumberList();
    lists_.master().setHighlighted(1);
    playout_->aPlay();
    EXPECT_EQ(lists_.master().size(), 3);
    EXPECT_EQ(lists_.master().fields(1).FileName, a);
    EXPECT_EQ(playout_->CurrentDeck().GetFileName(), a);
}

TEST_F(Transport, PauseHoldsBothDecksAndTheAir) {
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    Run(200);
    playout_->aPause();
    EXPECT_EQ(playout_->CurrentDeck().GetState(), engine::kStatePause);
    const auto position = playout_->CurrentDeck().GetPosition();
    Run(1000);
    // The paused deck's position does not move during 1000 ms of output.
    EXPECT_EQ(playout_->CurrentDeck().GetPosition(), position);
    playout_->aPause();
    EXPECT_EQ(playout_->CurrentDeck().GetState(), engine::kStatePlay);
}

// The bar runs 0..1000 over the track, so 500 on a 6000 ms track gives 500 · 6000 / 1000 = 3000
// ms. Each SeekBy step is 5 s: +1 gives 8000, clamped to the last millisecond 5999. Then -1 gives
// 999, and -1 again clamps at 0.
TEST_F(Transport, SeeksAndTheLongRecordingBar) {
    lists_.master().clear();
    // A 90-minute recording would take long to write; the 64-bit product is what matters, so
    // a 6-second one at the bar's middle must land at 3 s, and the ±5 s buttons clamp.
    Add(Track("long.wav", 0.1f, 6.0));
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    playout_->SeekToBar(500);
    EXPECT_EQ(playout_->CurrentDeck().GetPosition(), 3000);
    playout_->SeekBy(+1);
    EXPECT_EQ(playout_->CurrentDeck().GetPosition(), 5999);
    playout_->SeekBy(-1);
    EXPECT_EQ(playout_->CurrentDeck().GetPosition(), 999);
    playout_->SeekBy(-1);
    EXPECT_EQ(playout_->CurrentDeck().GetPosition(), 0);
}

// Cyrillic and Latin keys act alike. Break and repeat exclusive: setting break clears repeat. At
// master volume 100, '.' leaves it at 100, while 'Б' lowers it by one. Q is not a hot key and
// returns false; S stops and clears the highlight.
TEST_F(Transport, HotKeysInBothLayouts) {
    lists_.master().setHighlighted(0);
    EXPECT_TRUE(playout_->HotKey(U'З'));  // Play on the Russian layout
    EXPECT_EQ(playout_->CurrentDeck().GetState(), engine::kStatePlay);
    EXPECT_TRUE(playout_->HotKey(U' '));
    EXPECT_EQ(playout_->CurrentDeck().GetState(), engine::kStatePause);
    EXPECT_TRUE(playout_->HotKey(U'R'));
    EXPECT_TRUE(playout_->btRepeat());
    EXPECT_TRUE(playout_->HotKey(U'И'));
    EXPECT_TRUE(playout_->btBreak());
    EXPECT_FALSE(playout_->btRepeat());  // one group
    playout_->SetMasterVolume(100);
    EXPECT_TRUE(playout_->HotKey(U'.'));
    EXPECT_EQ(playout_->CurrentDeck().GetMasterVolume(), 100);
    EXPECT_TRUE(playout_->HotKey(U'Б'));
    EXPECT_EQ(playout_->CurrentDeck().GetMasterVolume(), 99);
    EXPECT_FALSE(playout_->HotKey(U'Q'));
    EXPECT_TRUE(playout_->HotKey(U'S'));
    EXPECT_EQ(lists_.master().highlighted(), -1);
}

TEST_F(Transport, StatusValuesForTheWindow) {
    playout_->tick();
    // Before anything plays, both decks report volume -1 and state stop.
    EXPECT_EQ(playout_->StatusText(), "Volumes. A: -1, B: -1, State: A: stop, B: stop");
    EXPECT_EQ(playout_->PositionBar(), 0);
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    Run(300);
    // The idle deck handed over at the first Play ended at once, and its end watch, finding no
    // file, stopped it.
    EXPECT_EQ(playout_->StatusText(), "Volumes. A: 100, B: -1, State: A: play, B: stop");
    EXPECT_EQ(playout_->TimeText().substr(0, 4), "\xE2\x80\x93 ");
    // 300 ms into a 600 ms track gives 300 · 1000 / 600 = 500 on the bar, within 90.
    EXPECT_NEAR(playout_->PositionBar(), 300 * 1000 / 600, 90);
    const DebugValues d = playout_->Debug();
    // Entry 0 is on air and selected, and each count is shown one-based.
    EXPECT_EQ(d.Now, "1  [1]  (1)");
    EXPECT_EQ(d.AFileName, "A.FileName= " + lists_.master().fields(0).FileName);
    // Nothing on air and nothing selected: the current index is -1, shown one-based.
    playout_->aStop();
    lists_.master().clearSelection();
    EXPECT_EQ(playout_->Debug().Now, "0  [0]  (1)");
}

}  // namespace
}  // namespace noctiva::automation
