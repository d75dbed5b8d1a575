#include <filesystem>
#include <fstream>
#include <iterator>

#include "automation/air_report.hpp"
#include "playout_fixture.hpp"

namespace noctiva::automation {
namespace {

using test::PlayoutFixture;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Safeguards : public PlayoutFixture {
  protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        for (int i = 0; i < 3; ++i) {
            Add(Track("t" + std::to_string(i) + ".wav", 0.1f, 0.5));
        }
        Run(100);
    }
    int Starts() const { return static_cast<int>(recorder_.Of(PlayoutEvent::Kind::Start).size()); }
};

TEST_F(Safeguards, SilenceGoesOnWithTheEntryAfterTheLastOneStarted) {
    playout_->Quiet = QuietSettings{true, 1, 1, ""};
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    Run(100);
    playout_->aStop();  // no fade point: the deck stops at once
    Run(950);
    EXPECT_EQ(Starts(), 1);
    Run(100);
    ASSERT_EQ(recorder_.Of(PlayoutEvent::Kind::Silence).size(), 1u);
    EXPECT_EQ(Starts(), 2);
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Start).back().index, 1);
    // Pausing never counts as silence.
    playout_->aPause();
    Run(1500);
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Silence).size(), 1u);
}

TEST_F(Safeguards, ASilenceActionThatStartsNothingIsRepeatedEveryTick) {
    lists_.master().clear();
    playout_->Quiet = QuietSettings{true, 1, 2, ""};
    Run(1000);
    const auto first = recorder_.Of(PlayoutEvent::Kind::Silence).size();
    Run(500);
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Silence).size() - first, 10u);
    EXPECT_TRUE(recorder_.messages.empty());
}

TEST_F(Safeguards, TheEmergencyPlaylistIsLoadedAndPlayed) {
    const std::string emergency = Track("emergency.wav", 0.3f, 2.0);
    noctiva::test::writeFile(dir_.file("emergency.m3u"),
                             "#EXTM3U\r\n#EXTINF:2,Emergency\r\n" + emergency + "\r\n");
    playout_->Quiet = QuietSettings{true, 1, 3, dir_.file("emergency.m3u")};
    Run(1100);
    ASSERT_EQ(Starts(), 1);
    EXPECT_EQ(playout_->CurrentDeck().GetFileName(), emergency);
    EXPECT_EQ(lists_.master().size(), 1);
}

TEST_F(Safeguards, TheEmergencyPlaylistGoesIntoMasterUnderItsOwnName) {
    // Master came from a file; the operator works on the reserve list when the air falls silent.
    const std::string previous = dir_.file("running-order.m3u");
    lists_.fileName(playlists::ListId::Master) = previous;
    lists_.setCurrentList(playlists::ListId::Slave);
    lists_.AddFile(Track("reserve.wav", 0.2f, 1.0));
    const std::string emergency = Track("emergency.wav", 0.3f, 2.0);
    noctiva::test::writeFile(dir_.file("emergency.m3u"),
                             "#EXTM3U\r\n#EXTINF:2,Emergency\r\n" + emergency + "\r\n");
    playout_->Quiet = QuietSettings{true, 1, 3, dir_.file("emergency.m3u")};
    Run(1100);
    ASSERT_EQ(Starts(), 1);
    EXPECT_EQ(playout_->CurrentDeck().GetFileName(), emergency);
    ASSERT_EQ(lists_.master().size(), 1);
    // A save of Master now writes the emergency playlist's own file, never the running order's.
    EXPECT_EQ(lists_.fileName(playlists::ListId::Master), dir_.file("emergency.m3u"));
    EXPECT_EQ(lists_.slave().size(), 1);
    EXPECT_EQ(lists_.fileName(playlists::ListId::Slave), playlists::kNoName);

    // A missing emergency playlist changes neither Master nor its name.
    lists_.setCurrentList(playlists::ListId::Master);
    lists_.fileName(playlists::ListId::Master) = previous;
    playout_->Quiet.QuietList = dir_.file("gone.m3u");
    playout_->aStop();
    Run(1500);
    EXPECT_EQ(lists_.fileName(playlists::ListId::Master), previous);
    EXPECT_EQ(lists_.master().size(), 1);
    EXPECT_TRUE(recorder_.messages.empty());
}

TEST_F(Safeguards, EveryStartWritesAReportLineAndTheFolderIsMadeWhenMissing) {
    ASSERT_FALSE(std::filesystem::exists(dir_.file("Report")));
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    playout_->aNextTrack();
    const std::string report = ReadAll(dir_.file("Report/12-12-2026.txt"));
    // The tracks have no tag: the time, four spaces and nothing after them.
    EXPECT_EQ(report, "10:00:00    \r\n10:00:00    \r\n");
    EXPECT_EQ(ReportFileName(base::LocalTime{2027, 1, 1, 0, 0, 1, 0, 0}), "01-01-2027.txt");
    EXPECT_EQ(ReportLine(base::LocalTime{2027, 1, 1, 0, 0, 1, 0, 0}, "Queen - Bohemian"),
              "00:00:01    Queen - Bohemian\r\n");
}

TEST_F(Safeguards, AReportThatCannotBeWrittenIsShownAndTheTrackStartsAllTheSame) {
    noctiva::test::writeFile(dir_.file("Report"), "a file where the folder should be");
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(playout_->CurrentDeck().GetState(), engine::kStatePlay);
    ASSERT_EQ(recorder_.messages.size(), 1u);
    EXPECT_NE(recorder_.messages[0].find("Report"), std::string::npos);
}

class Midnight : public PlayoutFixture {
  protected:
    Midnight() : PlayoutFixture(base::LocalTime{2026, 12, 31, 23, 59, 59, 0, 0}) {}
};

TEST_F(Midnight, TheFirstEntryAfterMidnightGoesIntoTheNewDaysFile) {
    Add(Track("a.wav", 0.1f, 1.5));
    Add(Track("b.wav", 0.1f, 1.0));
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    Run(2000);
    EXPECT_EQ(ReadAll(dir_.file("Report/31-12-2026.txt")), "23:59:59    \r\n");
    EXPECT_EQ(ReadAll(dir_.file("Report/01-01-2027.txt")), "00:00:00    \r\n");
}

TEST(ScheduleTimer, DateOnAndOffAndTheWindows) {
    Schedule s;
    s.Rows = {{"12.12.2026", "15:00:00", "/a.m3u"},
              {"13.12.2026", "15:00:00", "/b.m3u"},
              {"11.12.2026", "9:00:00", "/old.m3u"}};
    EXPECT_TRUE(s.RebuildDueTimes().empty());
    base::LocalTime now{2026, 12, 12, 14, 59, 59, 0, 0};
    // A row dated yesterday is purged at the first tick.
    EXPECT_FALSE(s.Tick(now).has_value());
    ASSERT_EQ(s.Rows.size(), 2u);
    // Date off: only the time of day counts; both rows are due today at 15:00, one per tick.
    now.second = 0;
    now.minute = 0;
    now.hour = 15;
    auto fired = s.Tick(now);
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired->PlaylistPath, "/a.m3u");
    now.millisecond = 50;
    fired = s.Tick(now);
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired->PlaylistPath, "/b.m3u");

    // Date on: tomorrow's row waits for tomorrow.
    Schedule d;
    d.UseDate = true;
    d.Rows = {{"13.12.2026", "15:00:00", "/b.m3u"}};
    d.RebuildDueTimes();
    EXPECT_FALSE(d.Tick(base::LocalTime{2026, 12, 12, 15, 0, 0, 0, 0}).has_value());
    EXPECT_TRUE(d.Tick(base::LocalTime{2026, 12, 13, 15, 0, 0, 0, 0}).has_value());
}

TEST(ScheduleTimer, ARowMissedWhileBusyFiresLateButAStaleOneIsPurged) {
    Schedule s;
    s.UseDate = true;
    s.Rows = {{"12.12.2026", "15:00:00", "/late.m3u"}, {"12.12.2026", "14:59:50", "/stale.m3u"}};
    s.RebuildDueTimes();
    // The program was busy from 14:59:59.9 to 15:00:03: the row fires at the next tick.
    const auto fired = s.Tick(base::LocalTime{2026, 12, 12, 15, 0, 3, 0, 0});
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired->PlaylistPath, "/late.m3u");
    EXPECT_TRUE(s.Rows.empty());  // the 13 s overdue row was purged unfired

    // With the date off, the time of day of a row dated on a past day comes round again: it
    // is purged, not fired late. Today's row, missed the same way, fires.
    Schedule off;
    off.Rows = {{"11.12.2026", "14:59:58", "/yesterday.m3u"},
                {"12.12.2026", "14:59:59", "/today.m3u"}};
    off.RebuildDueTimes();
    const auto late = off.Tick(base::LocalTime{2026, 12, 12, 15, 0, 1, 0, 0});
    ASSERT_TRUE(late);
    EXPECT_EQ(late->PlaylistPath, "/today.m3u");
    EXPECT_TRUE(off.Rows.empty());
}

TEST(ScheduleTimer, UnreadableRowsAreNamedAndNeverFire) {
    Schedule s;
    s.Rows = {{"31.02.2026", "15:00:00", "/x.m3u"},
              {"12.12.2026", "25:00", "/y.m3u"},
              {"2026-12-12", "15:00", "/z.m3u"}};
    EXPECT_EQ(s.RebuildDueTimes(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(s.DueTimes()[2].has_value());
    EXPECT_EQ(ScheduleDateText(base::LocalTime{2026, 1, 2, 3, 4, 5, 0, 0}), "02.01.2026");
    EXPECT_EQ(ScheduleTimeText(base::LocalTime{2026, 1, 2, 3, 4, 5, 0, 0}), "3:04:05");
}

TEST_F(Safeguards, AScheduledBlockIsInsertedAfterTheTrackOnAirAndRemovedOncePlayed) {
    const std::string s1 = Track("s1.wav", 0.3f, 0.5);
    const std::string s2 = Track("s2.wav", 0.3f, 0.5);
    noctiva::test::writeFile(dir_.file("block.m3u"), "#EXTM3U\r\n#EXTINF:1,S1\r\n" + s1 +
                                                         "\r\n#EXTINF:1,S2\r\n" + s2 + "\r\n");
    playout_->TimeTable.ScheduleOn = true;
    playout_->TimeTable.UseDate = true;
    playout_->TimeTable.Rows = {{"12.12.2026", "10:00:01", dir_.file("block.m3u")}};
    playout_->TimeTable.RebuildDueTimes();
    lists_.master().clear();
    Add(Track("t0.wav", 0.1f, 1.5));
    Add(Track("t1.wav", 0.1f, 0.5));
    Add(Track("t2.wav", 0.1f, 0.5));
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    Run(1000);  // the row falls due at 10:00:01 while t0 plays; it waits behind it
    ASSERT_EQ(recorder_.Of(PlayoutEvent::Kind::Schedule).size(), 1u);
    EXPECT_TRUE(playout_->TimeTable.Rows.empty());
    // The block plays after the first track, then the list goes on and the block is gone.
    Run(2500);
    std::vector<std::string> played;
    for (const auto& e : recorder_.Of(PlayoutEvent::Kind::Start)) {
        played.push_back(std::filesystem::path(e.file).filename().string());
    }
    ASSERT_GE(played.size(), 4u);
    EXPECT_EQ(played[0], "t0.wav");
    EXPECT_EQ(played[1], "s1.wav");
    EXPECT_EQ(played[2], "s2.wav");
    EXPECT_EQ(played[3], "t1.wav");
    EXPECT_EQ(lists_.master().size(), 3);
    for (int i = 0; i < lists_.master().size(); ++i) {
        EXPECT_EQ(lists_.master().fields(i).Icon, 0);
    }
}

TEST_F(Safeguards, ABlockThatEndsMasterWithRepeatListLeavesTheWrappedEntryOnAir) {
    const std::string s1 = Track("s1.wav", 0.3f, 0.5);
    const std::string s2 = Track("s2.wav", 0.3f, 0.5);
    noctiva::test::writeFile(dir_.file("block.m3u"), "#EXTM3U\r\n#EXTINF:1,S1\r\n" + s1 +
                                                         "\r\n#EXTINF:1,S2\r\n" + s2 + "\r\n");
    playout_->TimeTable.ScheduleOn = true;
    playout_->TimeTable.UseDate = true;
    playout_->TimeTable.Rows = {{"12.12.2026", "10:00:01", dir_.file("block.m3u")}};
    playout_->TimeTable.RebuildDueTimes();
    playout_->SetRepeatList(true);
    lists_.master().clear();
    const std::string only = Track("only.wav", 0.1f, 1.5);
    Add(only);
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    // The block goes in after the only entry and ends Master; the list wraps to its top, and
    // the block leaves Master while the first entry plays again.
    Run(3000);
    ASSERT_EQ(lists_.master().size(), 1);
    EXPECT_EQ(lists_.master().highlighted(), 0);
    EXPECT_EQ(playout_->CurrentDeck().GetFileName(), only);
    EXPECT_EQ(playout_->CurrentDeck().GetState(), engine::kStatePlay);
    // And the air goes on after it.
    Run(1500);
    std::vector<std::string> played;
    for (const auto& e : recorder_.Of(PlayoutEvent::Kind::Start)) {
        played.push_back(std::filesystem::path(e.file).filename().string());
    }
    EXPECT_EQ(played,
              (std::vector<std::string>{"only.wav", "s1.wav", "s2.wav", "only.wav", "only.wav"}));
}

TEST_F(Safeguards, JinglesPlayOverTheAirAndCloseThemselves) {
    playout_->JingleSlots[5] = Track("jingle.wav", 0.25f, 0.3);
    playout_->JinglVolume = 100;
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    Run(100);
    EXPECT_TRUE(playout_->HotKey(U'5') == false);  // digits are not consumed
    playout_->PlayJingl(5);                        // twice: two players overlap
    EXPECT_EQ(playout_->Jingles().size(), 2u);
    Run(100);
    EXPECT_NEAR(At(static_cast<double>(out_.size() / 2 - 100) * 1000.0 / kRate),
                0.1f + 0.25f + 0.25f, 0.005f);
    Run(400);
    EXPECT_TRUE(playout_->Jingles().empty());
    playout_->PlayJingl(4);  // an empty slot does nothing
    EXPECT_TRUE(playout_->Jingles().empty());
    EXPECT_EQ(recorder_.Of(PlayoutEvent::Kind::Jingle).size(), 2u);
}

}  // namespace
}  // namespace noctiva::automation
