/*
 * Tests the editing commands of a playlist set holding a Master and a Slave list, driven through
 * SetFixture, whose observer counts stop requests and edits and keeps the posted count texts.
 * Delete, cut, undo and delete-all on Master ask for a stop only when they take away the
 * highlighted, on-air row, and then they clear the highlight. Each list keeps its own undo
 * snapshots while the clipboard is shared. The edits shown renumber the rows and post a count text
 * with the track count and total time.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "playlist_test_support.hpp"
#include "playlists/playlist_set.hpp"

namespace noctiva::playlists {
namespace {

using testing::fill;
using testing::fillNumbered;
using testing::makeEntry;
using testing::names;
using testing::select;
using testing::SetFixture;

using Names = std::vector<std::string>;

TEST(PlaylistEditing, DeletingTheOnAirEntryOfMasterAsksForStop) {
    struct Case {
        const char* name;
        ListId list;
        std::vector<int> selected;
        bool deleteAll;
        bool cut;
        int expectedStops;
    };
    const Case cases[] = {
        {"delete the on-air entry", ListId::Master, {1}, false, false, 1},
        {"cut the on-air entry", ListId::Master, {0, 1}, false, true, 1},
        {"delete all of Master", ListId::Master, {}, true, false, 1},
        {"delete another entry of Master", ListId::Master, {2}, false, false, 0},
        {"delete in Slave", ListId::Slave, {1}, false, false, 0},
        {"delete all of Slave", ListId::Slave, {}, true, false, 0},
    };
    for (const Case& c : cases) {
        SetFixture f;
        fill(f.set.master(), {"m0", "m1", "m2"});
        fill(f.set.slave(), {"s0", "s1", "s2"});
        // Row 1 of Master is on air in every case. Only the cases that remove it from Master
        // expect a stop, and only those clear the highlight.
        f.set.master().setHighlighted(1);
        f.set.setCurrentList(c.list);
        select(f.set.currentList(), c.selected);
        if (c.deleteAll) {
            f.set.editDeleteAll();
        } else if (c.cut) {
            f.set.editCut();
        } else {
            f.set.editDelete();
        }
        EXPECT_EQ(f.observer.stops, c.expectedStops) << c.name;
        EXPECT_EQ(f.set.master().highlighted() < 0, c.expectedStops == 1) << c.name;
    }
}

TEST(PlaylistEditing, UndoThatTakesTheOnAirEntryAwayAsksForStop) {
    SetFixture f;
    fill(f.set.master(), {"m0", "m1"});
    // A row pasted after the snapshot and put on air: the snapshot does not hold it.
    select(f.set.master(), {1});
    f.set.editCopy();
    // Paste inserts after the selected row 1, so the pasted copy becomes row 2.
    f.set.editPaste();
    f.set.master().setHighlighted(2);
    // The snapshot was taken before the paste, so undo removes row 2 and with it the on-air row:
    // one stop, and the highlight becomes -1.
    f.set.editUndo();
    EXPECT_EQ(names(f.set.master()), (Names{"m0", "m1"}));
    EXPECT_EQ(f.set.master().highlighted(), -1);
    EXPECT_EQ(f.observer.stops, 1);

    // An undo that brings the on-air row back with the others does not stop.
    f.set.master().setHighlighted(1);
    select(f.set.master(), {0});
    f.set.editDelete();
    // Undo brings row 0 back and the on-air row stands at 1 again, so the stop count stays 1.
    f.set.editUndo();
    EXPECT_EQ(f.set.master().highlighted(), 1);
    EXPECT_EQ(f.observer.stops, 1);
}

TEST(PlaylistEditing, EditingMasterWithNothingOnAirDoesNotStop) {
    SetFixture f;
    fill(f.set.master(), {"a", "b"});
    select(f.set.master(), {0});
    f.set.editDelete();
    // Delete-all on Master with no highlight asks for no stop either.
    f.set.editDeleteAll();
    EXPECT_EQ(f.observer.stops, 0);
}

TEST(PlaylistEditing, DeleteSelectsTheEntryThatTookThePlaceAndRenumbers) {
    SetFixture f;
    Playlist& master = f.set.master();
    fill(master, {"a", "b", "c", "d"});
    select(master, {1, 2});
    // Removing b and c leaves d at index 1, so d is selected and renumbered "2". The two removed
    // rows count as one edit.
    f.set.editDelete();
    EXPECT_EQ(names(master), (Names{"a", "d"}));
    EXPECT_EQ(master.selectedIndices(), std::vector<int>{1});
    EXPECT_EQ(master.number(1), "2");
    EXPECT_EQ(f.observer.edits, 1);

    select(master, {1});
    f.set.editDelete();
    EXPECT_EQ(master.selectedCount(), 0);  // it was the last entry

    // Nothing selected: nothing happens, not even a snapshot.
    const int snapshots = master.snapshotCount();
    f.set.editDelete();
    EXPECT_EQ(master.snapshotCount(), snapshots);
}

TEST(PlaylistEditing, UndoAfterElevenDeletionsStopsAtTheSecond) {
    SetFixture f;
    Playlist& master = f.set.master();
    fillNumbered(master, 15);
    f.set.RenumberList();
    std::vector<Names> before;
    for (int i = 0; i < 11; ++i) {
        before.push_back(names(master));
        select(master, {0});
        // Each of the 11 deletions snapshots the list first. Only 10 undos are possible, so the
        // oldest snapshot, taken before the first deletion, is gone and undo stops at before[1].
        f.set.editDelete();
    }
    int undos = 0;
    while (f.set.canUndo()) {
        f.set.editUndo();
        ++undos;
    }
    EXPECT_EQ(undos, 10);
    EXPECT_EQ(names(master), before[1]);
    // Undo renumbers as well: 14 rows, the last numbered "14".
    EXPECT_EQ(master.number(13), "14");
    EXPECT_FALSE(f.set.canUndo());
}

TEST(PlaylistEditing, CutInSlavePastesIntoMaster) {
    SetFixture f;
    fill(f.set.master(), {"m0", "m1"});
    fill(f.set.slave(), {"s0", "s1", "s2"});
    f.set.setCurrentList(ListId::Slave);
    select(f.set.slave(), {1, 2});
    f.set.editCut();
    EXPECT_EQ(names(f.set.slave()), (Names{"s0"}));

    f.set.setCurrentList(ListId::Master);
    select(f.set.master(), {0});
    EXPECT_TRUE(f.set.canPaste(true));
    // The cut rows from Slave are pasted after Master's selected row m0, because the clipboard is
    // shared.
    f.set.editPaste();
    EXPECT_EQ(names(f.set.master()), (Names{"m0", "s1", "s2", "m1"}));
    EXPECT_EQ(f.set.master().number(3), "4");
    // One undo removes both pasted rows.
    f.set.editUndo();
    EXPECT_EQ(names(f.set.master()), (Names{"m0", "m1"}));
}

TEST(PlaylistEditing, EnablingRules) {
    SetFixture f;
    EXPECT_FALSE(f.set.canCut());
    EXPECT_FALSE(f.set.canPaste(true));
    EXPECT_FALSE(f.set.canDeleteAll(true));
    EXPECT_FALSE(f.set.canUndo());
    EXPECT_FALSE(f.set.canRedo());

    fill(f.set.master(), {"a", "b"});
    EXPECT_TRUE(f.set.canDeleteAll(true));
    // canDeleteAll and canPaste give different answers for true and false on the same list; both
    // answers are pinned here.
    EXPECT_FALSE(f.set.canDeleteAll(false));
    EXPECT_FALSE(f.set.canCopy());
    select(f.set.master(), {1});
    EXPECT_TRUE(f.set.canCut());
    EXPECT_TRUE(f.set.canCopy());
    EXPECT_TRUE(f.set.canDelete());
    f.set.editCopy();
    EXPECT_TRUE(f.set.canPaste(true));
    EXPECT_FALSE(f.set.canPaste(false));
    f.set.editPaste();
    EXPECT_TRUE(f.set.canUndo());
    // Each list keeps its own snapshots; the clipboard is shared.
    f.set.setCurrentList(ListId::Slave);
    // Slave has no snapshots and no selection of its own, but paste stays allowed through the
    // shared clipboard.
    EXPECT_FALSE(f.set.canUndo());
    EXPECT_FALSE(f.set.canCut());
    EXPECT_TRUE(f.set.canPaste(true));
}

TEST(PlaylistEditing, RandomizeOnNoneOrOneEntryChangesNothing) {
    for (int count : {0, 1}) {
        SetFixture f;
        fillNumbered(f.set.master(), count);
        // count - 1 is -1 for the empty list, so nothing is on air, and 0 for the single entry.
        f.set.master().setHighlighted(count - 1);
        std::mt19937 random(7);
        f.set.randomize(random);
        EXPECT_EQ(f.set.master().size(), count);
        if (count == 1) {
            EXPECT_EQ(f.set.master().fields(0).DisplayName, "r0");
        }
        EXPECT_EQ(f.set.master().highlighted(), count - 1);
        // A fillNumbered entry counts as 3 minutes, so one entry shows [0:03:00].
        EXPECT_EQ(f.observer.countTexts.back(),
                  " Треков: " + std::to_string(count) + (count ? " [0:03:00]" : " [0:00:00]"));
    }
}

TEST(PlaylistEditing, RandomizeShufflesAndKeepsTheHighlightedPosition) {
    SetFixture f;
    Playlist& master = f.set.master();
    fillNumbered(master, 40);
    master.setHighlighted(10);
    // A fixed seed makes the shuffle repeatable, so the check that the order changed holds on
    // every run.
    std::mt19937 random(12345);
    f.set.randomize(random);
    Names original;
    for (int i = 0; i < 40; ++i) {
        original.push_back("r" + std::to_string(i));
    }
    Names after = names(master);
    EXPECT_NE(after, original);
    std::sort(after.begin(), after.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(after, original);  // the same entries, none lost or doubled
    // The highlight stays at position 10, whichever entry is shuffled there.
    EXPECT_EQ(master.highlighted(), 10);
    EXPECT_EQ(master.number(39), "40");
}

TEST(PlaylistEditing, SlaveToMasterAppendsCopiesWithIconZero) {
    SetFixture f;
    fill(f.set.master(), {"m0"});
    PlaylistEntry scheduled = makeEntry("s0");
    scheduled.Icon = 24;
    f.set.slave().appendRow(scheduled);
    f.set.slave().appendRow(makeEntry("s1"));
    f.set.setCurrentList(ListId::Slave);
    // The copies get Icon 0 and are numbered on from Master's rows. Slave keeps its rows and its
    // icon 24.
    f.set.slaveToMaster();
    EXPECT_EQ(names(f.set.master()), (Names{"m0", "s0", "s1"}));
    EXPECT_EQ(f.set.master().fields(1).Icon, 0);
    EXPECT_EQ(f.set.master().number(2), "3");
    EXPECT_EQ(names(f.set.slave()), (Names{"s0", "s1"}));
    EXPECT_EQ(f.set.slave().fields(0).Icon, 24);
}

TEST(PlaylistEditing, CountTextSumsEveryMinuteOfLongTracks) {
    struct Case {
        const char* name;
        std::vector<std::string> times;
        std::string text;
    };
    const Case cases[] = {
        {"empty", {}, " Треков: 0 [0:00:00]"},
        {"a 100-minute track", {"100:00", "03:07"}, " Треков: 2 [1:43:07]"},
        {"three-digit minutes", {"123:45"}, " Треков: 1 [2:03:45]"},
        {"unknown durations count 0", {"??:??", "00:30", ""}, " Треков: 3 [0:00:30]"},
        {"beyond 49 days of milliseconds", std::vector<std::string>(2000, "600:00"),
         " Треков: 2000 [20000:00:00]"},
    };
    for (const Case& c : cases) {
        SetFixture f;
        for (const auto& t : c.times) {
            f.set.master().appendRow(makeEntry("x", t));
        }
        // 100:00 plus 03:07 is 6187 s, shown as 1:43:07. The last case is 2000 × 600 minutes =
        // 72,000,000 s = 20000 hours; as milliseconds that is 72,000,000,000, beyond a 32-bit
        // count, so the total must not be held as 32-bit milliseconds.
        f.set.RenumberList();
        EXPECT_EQ(f.set.lastCountText(), c.text) << c.name;
        ASSERT_FALSE(f.observer.countTexts.empty());
        // The text posted to the observer must match lastCountText.
        EXPECT_EQ(f.observer.countTexts.back(), c.text) << c.name;
    }
}

TEST(PlaylistEditing, NewPlaylistEmptiesTheCurrentListAndNamesItNoname) {
    SetFixture f;
    fill(f.set.slave(), {"a"});
    f.set.setCurrentList(ListId::Slave);
    f.set.setCurrentFileName("/lists/x.m3u");
    // Only the current list, Slave, is emptied and renamed. Master was never given a file name, so
    // it also reads noname.
    f.set.newPlaylist();
    EXPECT_EQ(f.set.fileName(ListId::Slave), "noname");
    EXPECT_TRUE(f.set.slave().empty());
    EXPECT_EQ(f.set.fileName(ListId::Master), "noname");
}

}  // namespace
}  // namespace noctiva::playlists
