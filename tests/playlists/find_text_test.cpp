/*
 * Tests text search in PlaylistSet. findNext matches a row's number, display name, time and path,
 * selects the row it finds and keeps one last-found index shared by both lists. When nothing more
 * is found it shows an information message. The last test converts a database record with
 * foundTrackOf and appends it as an entry with appendFoundTracks.
 */
#include <gtest/gtest.h>

#include "playlist_test_support.hpp"
#include "playlists/found_track.hpp"
#include "playlists/playlist_set.hpp"

namespace noctiva::playlists {
namespace {

using testing::makeEntry;
using testing::SetFixture;

// The text of the "nothing more found" message, compared exactly.
const char* const kNothingMore = "Больше ничего не найдено!";

void fillSearchable(Playlist& list) {
    list.appendRow(makeEntry("Alpha", "03:00", "/m/alpha.mp3"));               // 1
    list.appendRow(makeEntry("Кино - Группа крови", "04:45", "/m/kino.mp3"));  // 2
    list.appendRow(makeEntry("Beta", "02:07", "/m/beta.mp3"));                 // 3 (time has a 7)
    list.appendRow(makeEntry("Gamma", "01:00", "/m/7/gamma.mp3"));             // 4 (path has a 7)
    list.appendRow(makeEntry("Delta", "01:00", "/m/delta.mp3"));               // 5
    list.appendRow(makeEntry("Epsilon", "01:00", "/m/eps.mp3"));               // 6
    list.appendRow(makeEntry("Zeta", "01:00", "/m/zeta.mp3"));                 // 7 (number 7)
}

TEST(FindText, SearchesNumberNameTimeAndPath) {
    SetFixture f;
    fillSearchable(f.set.master());
    // RenumberList gives rows their numbers, so the number "7" of row index 6 can match.
    f.set.RenumberList();
    std::vector<int> found;
    // Row 2 matches through its time "02:07", row 3 through its path and row 6 through its number.
    // After the last one the message appears, the index resets to -1 and the selection is cleared,
    // which ends the loop.
    while (auto i = f.set.findNext("7")) {
        found.push_back(*i);
        EXPECT_EQ(f.set.master().selectedIndices(), std::vector<int>{*i});
    }
    EXPECT_EQ(found, (std::vector<int>{2, 3, 6}));
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, kNothingMore);
    EXPECT_EQ(f.messages.shown[0].caption, "Поиск");
    EXPECT_EQ(f.messages.shown[0].icon, base::MessageIcon::Information);
    EXPECT_EQ(f.set.lastFoundIndex(), -1);
    EXPECT_EQ(f.set.master().selectedCount(), 0);
}

TEST(FindText, FoldsLetterCaseCyrillicIncluded) {
    SetFixture f;
    fillSearchable(f.set.master());
    f.set.RenumberList();
    // findClosed makes each search start from the top again. "2Кино" is found in row index 1,
    // whose number 2 is directly followed by its name.
    for (const char* text : {"кИНО - гРУППА", "ГРУППА КРОВИ", "ALPHA.MP3", "2Кино"}) {
        f.set.findClosed();
        EXPECT_EQ(f.set.findNext(text), text[0] == 'A' ? 0 : 1) << text;
    }
}

TEST(FindText, AnEmptyTextNeverMatches) {
    SetFixture f;
    fillSearchable(f.set.master());
    // An empty text matches nothing and still brings up the message.
    EXPECT_EQ(f.set.findNext(""), std::nullopt);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, kNothingMore);
}

TEST(FindText, TheLastFoundIndexIsSharedBetweenTheLists) {
    SetFixture f;
    fillSearchable(f.set.master());
    fillSearchable(f.set.slave());
    f.set.RenumberList();
    EXPECT_EQ(f.set.findNext("m/"), 0);
    EXPECT_EQ(f.set.findNext("m/"), 1);
    f.set.setCurrentList(ListId::Slave);
    // The shared index is 1 from the master list, so the slave list is searched from 2 and misses
    // alpha at 0.
    EXPECT_EQ(f.set.findNext("alpha"), std::nullopt);  // Slave is searched from index 2 on
    EXPECT_EQ(f.set.findNext("alpha"), 0);             // and from the top after the message
    f.set.findNext("m/");
    f.set.findClosed();
    // findClosed resets the shared index, so the search starts again at row 0.
    EXPECT_EQ(f.set.findNext("m/"), 0);
}

TEST(FindText, DatabaseAnswersBecomeResultRowsAndEntries) {
    M3uRecord record = emptyM3uRecord();
    setFieldText(record.Artist, "Кино", 30);
    setFieldText(record.Title, "Группа крови", 30);
    setFieldText(record.Path, "/m/kino.mp3", 255);
    record.DurationMs = 285000;
    const FoundTrack track = foundTrackOf(record);
    EXPECT_EQ(track.artist, "Кино");
    EXPECT_EQ(track.title, "Группа крови");
    EXPECT_EQ(track.timeText, "04:45");
    EXPECT_EQ(track.path, "/m/kino.mp3");
    record.DurationMs = -5;
    EXPECT_EQ(foundTrackOf(record).timeText, "??:??");

    SetFixture f;
    f.set.appendFoundTracks({track});
    EXPECT_EQ(f.set.master().entry(0).DisplayName, "Кино - Группа крови");
    // The appended entry joins artist and title with " - " and is numbered from 1.
    EXPECT_EQ(f.set.master().entry(0).Number, "1");
}

}  // namespace
}  // namespace noctiva::playlists
