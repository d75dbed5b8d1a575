/*
 * Exercises Playlist's row model: how the highlighted on-air row follows its row through inserts,
 * deletes, cuts, pastes and undo, and how selection-based edits behave. Each Playlist works
 * through the RowClipboard it is handed, so lists given the same clipboard exchange rows through
 * it. Edits store snapshots for undo, ten at most, and these hold shared pointers to StoredRow
 * objects that unchanged rows share with the live list. Observers hear of row, highlight and
 * selection changes, once per kind when the changes happen inside UpdateBatch scopes.
 */
#include "playlists/playlist.hpp"

#include <gtest/gtest.h>

#include "playlist_test_support.hpp"

namespace noctiva::playlists {
namespace {

using testing::fill;
using testing::fillNumbered;
using testing::makeEntry;
using testing::names;
using testing::select;

using Names = std::vector<std::string>;

// Inserting at or before the highlighted index pushes it down one, and deleting a row before it
// pulls it up one. Deleting the highlighted row itself, clearing the list or naming an absent row
// leaves -1.
TEST(PlaylistRows, InsertAndDeleteKeepTheHighlightOnItsRow) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    fill(list, {"a", "b", "c", "d"});
    list.setHighlighted(2);  // c

    list.insertRow(2, makeEntry("x"));  // at the highlighted index: it moves down
    EXPECT_EQ(list.highlighted(), 3);
    list.insertRow(4, makeEntry("y"));  // after it: stays
    EXPECT_EQ(list.highlighted(), 3);
    list.deleteRow(0);
    EXPECT_EQ(list.highlighted(), 2);
    EXPECT_EQ(list.fields(list.highlighted()).DisplayName, "c");

    list.deleteRow(2);  // the highlighted row itself
    EXPECT_EQ(list.highlighted(), -1);

    list.setHighlighted(1);
    list.clear();
    EXPECT_EQ(list.highlighted(), -1);
    EXPECT_EQ(list.size(), 0);

    list.setHighlighted(5);  // no such row
    EXPECT_EQ(list.highlighted(), -1);
}

// Without a highlight, GetHLItem returns false, shows a range-check message and leaves out
// untouched. entry() on a bad index throws instead.
TEST(PlaylistRows, GetHLItemWithoutAHighlightShowsTheRangeError) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    fill(list, {"a", "b"});
    testing::RecordingMessages messages;
    PlaylistEntry out = makeEntry("untouched");
    EXPECT_FALSE(list.GetHLItem(out, messages));
    EXPECT_EQ(out.DisplayName, "untouched");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Range check error. Func: GetHLItem");
    EXPECT_EQ(messages.shown[0].caption, "Error");

    list.setHighlighted(1);
    list.renumber();
    EXPECT_TRUE(list.GetHLItem(out, messages));
    EXPECT_EQ(out.DisplayName, "b");
    EXPECT_EQ(out.Number, "2");
    EXPECT_THROW(list.entry(2), std::out_of_range);
}

// Every case deletes with one snapshot and clears the selection. The highlight moves up by the
// number of selected rows before it, or becomes -1 if its own row was selected.
TEST(PlaylistRows, DeleteSelectedKeepsTheSurvivingHighlight) {
    struct Case {
        const char* name;
        std::vector<int> selected;
        int highlightBefore;
        Names rowsAfter;
        int highlightAfter;
    };
    // Around it: deleting 0, 2 and 4 leaves b, which was at 1, at 0.
    const Case cases[] = {
        {"rows before it", {0, 1}, 3, {"c", "d", "e"}, 1},
        {"rows after it", {3, 4}, 1, {"a", "b", "c"}, 1},
        {"around it", {0, 2, 4}, 1, {"b", "d"}, 0},
        {"the highlighted row", {1, 2}, 2, {"a", "d", "e"}, -1},
        {"no highlight", {4}, -1, {"a", "b", "c", "d"}, -1},
    };
    for (const Case& c : cases) {
        RowClipboard clipboard;
        Playlist list(clipboard);
        fill(list, {"a", "b", "c", "d", "e"});
        list.setHighlighted(c.highlightBefore);
        select(list, c.selected);
        list.deleteSelected();
        EXPECT_EQ(names(list), c.rowsAfter) << c.name;
        EXPECT_EQ(list.highlighted(), c.highlightAfter) << c.name;
        EXPECT_EQ(list.selectedCount(), 0) << c.name;
        EXPECT_EQ(list.snapshotCount(), 1) << c.name;
    }
}

// Cutting the row before the highlight moves it from 2 to 1. The clipboard keeps only the last
// cut, so after the second cut it holds c alone.
TEST(PlaylistRows, CutTheHighlightedRowLosesTheHighlightOtherRowsKeepIt) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    fill(list, {"a", "b", "c", "d"});
    list.setHighlighted(2);
    select(list, {0});
    list.cutSelection();
    EXPECT_EQ(names(list), (Names{"b", "c", "d"}));
    EXPECT_EQ(list.highlighted(), 1);
    EXPECT_EQ(list.fields(1).DisplayName, "c");

    select(list, {1});
    list.cutSelection();
    EXPECT_EQ(list.highlighted(), -1);
    ASSERT_EQ(clipboard.size(), 1u);
    EXPECT_EQ(clipboard.rows()[0]->entry.DisplayName, "c");
}

// The copied b and d go right after the first selected row, index 0, so at 1 and 2; with nothing
// selected they are appended. Each paste takes one snapshot, and the copy takes none.
TEST(PlaylistRows, PasteGoesAfterTheFirstSelectedRowOrAtTheEnd) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    fill(list, {"a", "b", "c", "d"});
    select(list, {1, 3});
    list.copySelection();

    select(list, {0, 2});
    list.paste();
    EXPECT_EQ(names(list), (Names{"a", "b", "d", "b", "c", "d"}));

    list.clearSelection();
    list.paste();
    EXPECT_EQ(names(list), (Names{"a", "b", "d", "b", "c", "d", "b", "d"}));
    EXPECT_EQ(list.snapshotCount(), 2);

    // An empty clipboard pastes nothing and takes no snapshot.
    clipboard.clear();
    list.paste();
    EXPECT_EQ(list.size(), 8);
    EXPECT_EQ(list.snapshotCount(), 2);
}

// Rows cut from Slave are pasted into Master after m1, which pushes the on-air m2 from 1 to 3.
TEST(PlaylistRows, TheSharedClipboardCarriesRowsBetweenLists) {
    RowClipboard clipboard;
    Playlist slave(clipboard);
    Playlist master(clipboard);
    fill(slave, {"s1", "s2", "s3"});
    fill(master, {"m1", "m2"});
    master.setHighlighted(1);

    select(slave, {0, 2});
    slave.cutSelection();
    EXPECT_EQ(names(slave), (Names{"s2"}));

    select(master, {0});
    master.paste();
    EXPECT_EQ(names(master), (Names{"m1", "s1", "s3", "m2"}));
    EXPECT_EQ(master.highlighted(), 3);  // m2 is still the on-air row

    // The pasted rows are rows of their own: changing one does not change the clipboard.
    master.replaceRow(1, makeEntry("changed"));
    EXPECT_EQ(clipboard.rows()[0]->entry.DisplayName, "s1");
}

// Snapshots are capped at ten, and the oldest is dropped. before[k] is the list before edit k, so
// ten undos walk back to before[1], and before[0] is lost.
TEST(PlaylistRows, ElevenEditsUndoOnlyTheLastTen) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    fillNumbered(list, 20);
    std::vector<Names> before;
    for (int edit = 0; edit < 11; ++edit) {
        before.push_back(names(list));
        select(list, {0});
        list.deleteSelected();
    }
    EXPECT_EQ(list.snapshotCount(), 10);
    for (int step = 10; step >= 1; --step) {
        ASSERT_TRUE(list.canUndo());
        EXPECT_TRUE(list.undo());
        EXPECT_EQ(names(list), before[static_cast<std::size_t>(step)]) << step;
    }
    // The state before the first deletion is gone: the eleventh undo does nothing.
    EXPECT_FALSE(list.canUndo());
    EXPECT_FALSE(list.undo());
    EXPECT_EQ(names(list), before[1]);
}

// Undo keeps the highlight on the same row, not the same index. f is highlighted at 3 and
// refreshed after the snapshot, yet after undo it sits at 5 with its refreshed name.
TEST(PlaylistRows, UndoKeepsTheHighlightOnTheOnAirRow) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    fill(list, {"a", "b", "c", "d", "e", "f"});
    list.setHighlighted(4);  // e
    select(list, {0, 1});
    list.deleteSelected();
    ASSERT_EQ(list.highlighted(), 2);
    // The transport moves on and the on-air row is refreshed after the snapshot.
    list.setHighlighted(3);  // f
    PlaylistEntry refreshed = list.fields(3);
    refreshed.DisplayName = "f (on air)";
    list.replaceRow(3, refreshed);

    ASSERT_TRUE(list.undo());
    EXPECT_EQ(list.size(), 6);
    EXPECT_EQ(list.highlighted(), 5);
    EXPECT_EQ(list.fields(5).DisplayName, "f (on air)");

    // A row that is not in the restored rows loses the highlight rather than marking another.
    list.clearSelection();
    // The clipboard is emptied, then a is copied and pasted after row 0, so the new a sits at 1.
    // Undo removes it, so nothing is highlighted.
    clipboard.replace({});
    select(list, {0});
    list.copySelection();
    list.paste();  // "a" again at 1
    list.setHighlighted(1);
    ASSERT_TRUE(list.undo());
    EXPECT_EQ(list.highlighted(), -1);
}

// Ten deletions from 50 rows. The last row's use_count of 11 counts the ten snapshots plus the
// live list.
TEST(PlaylistRows, SnapshotsShareUnchangedRows) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    fillNumbered(list, 50);
    for (int i = 0; i < 10; ++i) {
        select(list, {0});
        list.deleteSelected();
    }
    // Row r49 sits in the list and in all ten snapshots as one stored row.
    const auto& snapshots = list.undoSnapshots().snapshots();
    ASSERT_EQ(snapshots.size(), 10u);
    const StoredRow* last = snapshots.back().back().get();
    for (const auto& snapshot : snapshots) {
        EXPECT_EQ(snapshot.back().get(), last);
    }
    EXPECT_EQ(snapshots.back().back().use_count(), 11);
}

// Counts each kind of notification it receives.
class CountingObserver : public PlaylistObserver {
  public:
    void rowsChanged(const Playlist&) override { ++rows; }
    void highlightChanged(const Playlist&) override { ++highlights; }
    void selectionChanged(const Playlist&) override { ++selections; }
    int rows = 0;
    int highlights = 0;
    int selections = 0;
};

// Nested batches hold notifications until the outer one ends, then give one row change and one
// highlight change. The highlight set at 50 becomes 51 when top is inserted at 0. After
// removeObserver, clear reports nothing.
TEST(PlaylistRows, ABatchReportsEachKindOfChangeOnce) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    CountingObserver observer;
    list.addObserver(&observer);
    list.appendRow(makeEntry("a"));
    EXPECT_EQ(observer.rows, 1);
    {
        Playlist::UpdateBatch outer(list);
        Playlist::UpdateBatch inner(list);
        fillNumbered(list, 100);
        list.setHighlighted(50);
        list.insertRow(0, makeEntry("top"));
        EXPECT_EQ(observer.rows, 1);
    }
    EXPECT_EQ(observer.rows, 2);
    EXPECT_EQ(observer.highlights, 1);
    EXPECT_EQ(list.highlighted(), 51);
    list.removeObserver(&observer);
    list.clear();
    EXPECT_EQ(observer.rows, 2);
}

TEST(PlaylistRows, RenumberWritesNumbersFromOne) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    PlaylistEntry raw = makeEntry("a");
    raw.Number = "??";
    list.appendRow(raw);
    list.appendRow(makeEntry("b"));
    EXPECT_EQ(list.number(0), "??");
    list.renumber();
    EXPECT_EQ(list.entries()[0].Number, "1");
    EXPECT_EQ(list.entries()[1].Number, "2");
}

}  // namespace
}  // namespace noctiva::playlists
