/*
 * Tests Playlist::moveSelectedBlock, which moves the selected rows so the first lands on a target
 * index while keeping the distances between them. The other rows keep their relative order.
 * fillNumbered names rows r0 to rN-1, so positions can be checked by name afterwards. Selection
 * and the highlighted row are also expected to follow the moved rows.
 */
#include <gtest/gtest.h>

#include "playlist_test_support.hpp"
#include "playlists/playlist.hpp"

namespace noctiva::playlists {
namespace {

using testing::fillNumbered;
using testing::names;
using testing::select;

std::vector<int> selectedRows(const Playlist& list) {
    return list.selectedIndices();
}

TEST(BlockMove, KeepsTheGapsBetweenSelectedRows) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    fillNumbered(list, 11);
    select(list, {2, 5});
    // Rows 2 and 5 are three apart, so target 7 puts r2 at 7 and r5 at 10, the last of 11 rows.
    ASSERT_TRUE(list.moveSelectedBlock(7));
    EXPECT_EQ(list.fields(7).DisplayName, "r2");
    EXPECT_EQ(list.fields(10).DisplayName, "r5");
    EXPECT_EQ(selectedRows(list), (std::vector<int>{7, 10}));
    // The other rows keep their order around the block.
    EXPECT_EQ(names(list), (std::vector<std::string>{"r0", "r1", "r3", "r4", "r6", "r7", "r8", "r2",
                                                     "r9", "r10", "r5"}));
}

TEST(BlockMove, MovesUpAndAcrossTheGap) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    fillNumbered(list, 8);
    select(list, {4, 6});
    // Moving up works the same way: rows 4 and 6 go to 1 and 3, and the rows they pass shift down.
    ASSERT_TRUE(list.moveSelectedBlock(1));
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"r0", "r4", "r1", "r6", "r2", "r3", "r5", "r7"}));
    EXPECT_EQ(selectedRows(list), (std::vector<int>{1, 3}));
    // A drag goes on from the new place: one row further down.
    ASSERT_TRUE(list.moveSelectedBlock(2));
    EXPECT_EQ(selectedRows(list), (std::vector<int>{2, 4}));
}

TEST(BlockMove, MovesThatDoNotFitOrDoNotMoveChangeNothing) {
    struct Case {
        const char* name;
        int rows;
        std::vector<int> selected;
        int target;
    };
    // Each case must return false and leave rows and selection as they were. Rows 2 and 5 moved to
    // 8 would put the second row at 11, beyond the last index 10.
    const Case cases[] = {
        {"block would run past the end", 11, {2, 5}, 8},
        {"target is the first selected row", 11, {2, 5}, 2},
        {"no selection", 11, {}, 4},
        {"target beyond the rows", 11, {2}, 11},
        {"negative target", 11, {2}, -1},
    };
    for (const Case& c : cases) {
        RowClipboard clipboard;
        Playlist list(clipboard);
        fillNumbered(list, c.rows);
        select(list, c.selected);
        const auto before = names(list);
        EXPECT_FALSE(list.moveSelectedBlock(c.target)) << c.name;
        EXPECT_EQ(names(list), before) << c.name;
        EXPECT_EQ(selectedRows(list), c.selected) << c.name;
    }
}

// 101 selected rows are refused, and 100 are accepted.
TEST(BlockMove, HundredRowsMoveAndAHundredAndOneDoNot) {
    RowClipboard clipboard;
    Playlist list(clipboard);
    fillNumbered(list, 300);
    list.selectAll();
    for (int i = 101; i < 300; ++i) {
        list.setSelected(i, false);
    }
    ASSERT_EQ(list.selectedCount(), 101);
    EXPECT_FALSE(list.moveSelectedBlock(150));
    EXPECT_EQ(list.fields(0).DisplayName, "r0");

    list.setSelected(100, false);
    ASSERT_TRUE(list.moveSelectedBlock(150));
    // Rows 0 to 99 land at 150 to 249, so r100 moves up to the top.
    EXPECT_EQ(list.fields(150).DisplayName, "r0");
    EXPECT_EQ(list.fields(249).DisplayName, "r99");
    EXPECT_EQ(list.fields(0).DisplayName, "r100");
}

// In every case the highlight stays on the same named row: a moved row, a row in the gap, a row
// passed over, or one outside the block.
TEST(BlockMove, TheHighlightFollowsItsRow) {
    struct Case {
        const char* name;
        int highlight;  // before the move of rows 2 and 5 onto 7 in 11 rows
        const char* row;
    };
    const Case cases[] = {
        {"a moved row", 5, "r5"},
        {"a row in the gap", 3, "r3"},
        {"a row the block passes", 8, "r8"},
        {"a row before the block", 1, "r1"},
        {"a row after the block", 10, "r10"},
    };
    for (const Case& c : cases) {
        RowClipboard clipboard;
        Playlist list(clipboard);
        fillNumbered(list, 11);
        list.setHighlighted(c.highlight);
        select(list, {2, 5});
        ASSERT_TRUE(list.moveSelectedBlock(7)) << c.name;
        ASSERT_GE(list.highlighted(), 0) << c.name;
        EXPECT_EQ(list.fields(list.highlighted()).DisplayName, c.row) << c.name;
    }
}

}  // namespace
}  // namespace noctiva::playlists
