// The journal that lets the air go on after a crash: its strict reading, and a core that was never
// closed resuming Master, the switches and the entry on air at its position.
#include "automation/recovery_journal.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "playout_fixture.hpp"
#include "support/fixtures.hpp"

namespace noctiva::automation {
namespace {

TEST(RecoveryJournalText, RoundTripsAnyPathAndRefusesAnythingElse) {
    RecoveryJournal journal;
    journal.masterName = "/lists/Утро\\эфир.m3u";
    journal.index = 12;
    journal.file = "/music/two\nlines\r.mp3";
    journal.positionMs = 61234;
    journal.breakAfter = true;
    journal.repeatList = true;
    const std::string text = RecoveryJournalText(journal);
    RecoveryJournal back;
    std::string why;
    ASSERT_TRUE(ParseRecoveryJournal(text, back, why)) << why;
    EXPECT_EQ(back, journal);

    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::string bad[] = {
        "",
        "garbage\n",
        text.substr(0, text.size() - 1),             // the last line cut short
        text.substr(0, text.find("repeatList=")),    // a field missing
        text + "clean=0\n",                          // a field twice
        text + "extra=1\n",                          // a field of no journal
        replaced("index=12", "index=-2"),            // out of range
        replaced("position=61234", "position=12x"),  // no number
        replaced("position=61234", "position=99999999999"),
        replaced("clean=0", "clean=yes"),
        replaced("two\\nlines", "two\\qlines"),  // an escape that means nothing
        replaced("index=12", "index=-1"),        // a file with no entry on air
    };
    for (const std::string& t : bad) {
        RecoveryJournal untouched;
        why.clear();
        EXPECT_FALSE(ParseRecoveryJournal(t, untouched, why)) << t;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(untouched, RecoveryJournal{});
    }
}

class Recovery : public test::PlayoutFixture {
  protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        std::filesystem::create_directories(dir_.file("Temp"));
        for (const auto& [name, level] : {std::pair{"one.wav", 0.1f}, std::pair{"two.wav", 0.2f},
                                          std::pair{"three.wav", 0.05f}}) {
            files_.push_back(Track(name, level, 4.0));
            Add(files_.back());
        }
    }

    // The process ends without closing anything: a new core and empty lists, as after a restart.
    void Crash() {
        playout_.reset();
        lists_.setCurrentList(playlists::ListId::Master);
        lists_.newPlaylist();
        Make();
    }

    std::vector<std::string> files_;
};

TEST_F(Recovery, AnUncleanEndResumesMasterTheSwitchesAndTheEntryAtItsPosition) {
    RecoveryKeeper keeper(dir_.path(), recorder_);
    lists_.fileName(playlists::ListId::Master) = "/lists/morning.m3u";
    playout_->SetRepeatList(true);
    lists_.master().setHighlighted(1);
    playout_->aPlay();
    Run(1700);
    ASSERT_TRUE(keeper.Save(*playout_, lists_));
    const std::int32_t saved = playout_->CurrentDeck().GetPosition();
    EXPECT_NEAR(saved, 1700, 60);

    Crash();
    RecoveryKeeper after(dir_.path(), recorder_);
    ASSERT_EQ(after.Offer(*playout_, lists_, true), RecoveryOutcome::Resumed);
    EXPECT_TRUE(recorder_.messages.empty());
    ASSERT_EQ(lists_.master().size(), 3);
    EXPECT_EQ(lists_.master().fields(2).FileName, files_[2]);
    EXPECT_EQ(lists_.master().highlighted(), 1);
    EXPECT_EQ(lists_.fileName(playlists::ListId::Master), "/lists/morning.m3u");
    EXPECT_TRUE(playout_->btRepeatList());
    EXPECT_EQ(playout_->CurrentDeck().GetFileName(), files_[1]);

    // The second track sounds again from where it was: its level at once, and its end (4 s)
    // comes 4 - 1.7 s later, when the third one takes over.
    out_.clear();
    Run(3000);
    EXPECT_NEAR(At(100), 0.2f, 0.01f);
    EXPECT_NEAR(At(2000), 0.2f, 0.01f);
    const double handOver = FirstChange(100, 0.2f);
    EXPECT_NEAR(handOver, 4000 - saved, 150);
}

TEST_F(Recovery, ACleanCloseADeclinedQuestionAndABadJournalResumeNothing) {
    RecoveryKeeper keeper(dir_.path(), recorder_);
    lists_.master().setHighlighted(0);
    playout_->aPlay();
    Run(500);
    ASSERT_TRUE(keeper.Save(*playout_, lists_));

    // Asked, and the answer (the recorder's) is no: the air stays as the new start left it.
    Crash();
    EXPECT_EQ(keeper.Offer(*playout_, lists_, false), RecoveryOutcome::Declined);
    EXPECT_EQ(lists_.master().size(), 0);
    EXPECT_EQ(playout_->CurrentDeck().GetFileName(), "");

    keeper.CloseCleanly();
    EXPECT_FALSE(std::filesystem::exists(keeper.JournalPath()));
    EXPECT_EQ(keeper.Offer(*playout_, lists_, true), RecoveryOutcome::Nothing);

    noctiva::test::writeFile(keeper.JournalPath(), "Noctiva recovery journal 1\nclean=maybe\n");
    EXPECT_EQ(keeper.Offer(*playout_, lists_, true), RecoveryOutcome::Unreadable);
    ASSERT_EQ(recorder_.messages.size(), 1U);
    EXPECT_NE(recorder_.messages[0].find("Recovery.jnl"), std::string::npos);
    EXPECT_EQ(lists_.master().size(), 0);
}

TEST_F(Recovery, AnEntryMovedByAnEditIsFoundByItsFile) {
    RecoveryKeeper keeper(dir_.path(), recorder_);
    lists_.master().setHighlighted(2);
    playout_->aPlay();
    Run(300);
    ASSERT_TRUE(keeper.Save(*playout_, lists_));
    // The copy of Master changes under the journal, as when the rows were edited between saves.
    noctiva::test::writeFile(keeper.MasterCopyPath(),
                             "#EXTM3U\r\n#EXTINF:4,three\r\n" + files_[2] + "\r\n");
    Crash();
    ASSERT_EQ(keeper.Offer(*playout_, lists_, true), RecoveryOutcome::Resumed);
    EXPECT_EQ(lists_.master().highlighted(), 0);
    EXPECT_EQ(playout_->CurrentDeck().GetFileName(), files_[2]);
}

}  // namespace
}  // namespace noctiva::automation
