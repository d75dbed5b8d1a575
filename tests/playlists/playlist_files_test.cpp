// Playlists read into and written from the lists, playlist entries and their expansion, the
// refresh of the entry going on air, drops and the folder tree's double click.
#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "playlist_test_support.hpp"
#include "playlists/m3u_reader.hpp"
#include "playlists/playlist_set.hpp"
#include "playlists/stored_text.hpp"
#include "support/fixtures.hpp"

namespace noctiva::playlists {
namespace {

using testing::fill;
using testing::makeEntry;
using testing::names;
using testing::select;
using testing::SetFixture;

using Names = std::vector<std::string>;

// Two entries of 185 and 60 seconds, with CRLF line ends. The tests below expect their sum, 245
// seconds, to show as 04:05 or 0:04:05, and the second title to show as plain Jingle.
const char* const kQueenList =
    "#EXTM3U\r\n#EXTINF:185,Queen - Bohemian Rhapsody\r\n/music/q.mp3\r\n"
    "#EXTINF:60,Jingle\r\n/music/j.mp3\r\n";

// It overrides nothing, so the drops below run with whatever AddDirProgress does on its own. Being
// able to create it shows the base has no pure virtual members.
class NoProgress : public AddDirProgress {};

// Loading goes into the current list, here Slave, and replaces its rows outright. A file that
// cannot be opened returns false without a message and leaves the rows alone.
TEST(PlaylistFiles, LoadReplacesTheCurrentListAndAMissingFileChangesNothing) {
    SetFixture f;
    test::TempDir dir;
    const std::string path = dir.file("q.m3u");
    test::writeFile(path, kQueenList);
    // Three rows and a highlight on row 2 give the load something to discard. Slave is made
    // current, so Master must stay empty.
    fill(f.set.slave(), {"old1", "old2", "old3"});
    f.set.slave().setHighlighted(2);
    f.set.setCurrentList(ListId::Slave);

    EXPECT_TRUE(f.set.LoadPlaylistIntoList(path));
    const Playlist& slave = f.set.slave();
    ASSERT_EQ(slave.size(), 2);
    EXPECT_EQ(slave.entry(0).Number, "1");
    EXPECT_EQ(slave.entry(0).DisplayName, "Queen - Bohemian Rhapsody");
    // 185 seconds from the EXTINF line is 3 minutes and 5 seconds.
    EXPECT_EQ(slave.entry(0).TimeText, "03:05");
    EXPECT_EQ(slave.entry(0).FileName, "/music/q.mp3");
    EXPECT_EQ(slave.entry(1).DisplayName, "Jingle");
    // The old highlight pointed at a row that is gone, so none is set, and the load takes no undo
    // snapshot.
    EXPECT_EQ(slave.highlighted(), -1);
    EXPECT_EQ(slave.snapshotCount(), 0);
    // Two tracks and 185 + 60 = 245 seconds, shown as hours, minutes and seconds.
    EXPECT_EQ(f.set.lastCountText(), " Треков: 2 [0:04:05]");
    EXPECT_TRUE(f.set.master().empty());

    // Unlike an unreadable folder further down, a missing file is reported by the return value
    // alone.
    EXPECT_FALSE(f.set.LoadPlaylistIntoList(dir.file("missing.m3u")));
    EXPECT_EQ(slave.size(), 2);
    EXPECT_TRUE(f.messages.shown.empty());
}

// A long Cyrillic path with one letter outside CP1251 is stored as UTF-8, two bytes a letter; cut
// to the shared record's 255 bytes it came back at about 170 characters, and the next save made
// the loss permanent. The list keeps the whole path and writes it back whole.
TEST(PlaylistFiles, ALongPathComesBackWholeAndIsWrittenWhole) {
    SetFixture f;
    test::TempDir dir;
    std::string longPath = "/музыка/è";
    // Each of the 40 segments adds seven characters for 0 to 9 and eight for 10 to 39, 310 in all.
    // That puts the path well beyond 255 characters, and further beyond in bytes.
    for (int i = 0; i < 40; ++i) {
        longPath += "/папка" + std::to_string(i);
    }
    longPath += "/песня.mp3";
    ASSERT_GT(charCount(longPath), 255u);
    const std::string path = dir.file("long.m3u");
    test::writeFile(path, "#EXTM3U\r\n#EXTINF:5,A - B\r\n" + longPath + "\r\n");

    // With no current list chosen, the rows land in Master.
    ASSERT_TRUE(f.set.LoadPlaylistIntoList(path));
    ASSERT_EQ(f.set.master().size(), 1);
    EXPECT_EQ(f.set.master().entry(0).FileName, longPath);

    ASSERT_TRUE(f.set.WriteM3u(dir.file("again.m3u")));
    std::string written;
    ASSERT_TRUE(base::readWholeFile(dir.file("again.m3u"), written));
    // The written file matches the source byte for byte: the header, the CRLF ends, the duration
    // back as 5 and the full path.
    EXPECT_EQ(written, "#EXTM3U\r\n#EXTINF:5,A - B\r\n" + longPath + "\r\n");
    // Parsing the written text again yields the same path, so a second load would not shorten it
    // either.
    EXPECT_EQ(parseM3uEntries(written, path).at(0).path, longPath);
}

// Each case starts from three rows with row 1 highlighted. A file refused with a message must
// leave both untouched, while an accepted one replaces the rows, even with none.
TEST(PlaylistFiles, AFileThatIsNoPlaylistLeavesTheListAsItWas) {
    test::TempDir dir;
    test::writeFile(dir.file("notes.m3u"), "just some text\r\n/music/a.mp3\r\n");
    // The header is accepted whatever its case: this file loads its one row without a message.
    test::writeFile(dir.file("lower.m3u"), "#extm3u\r\n#EXTINF:1,A\r\n/a.mp3\r\n");
    test::writeFile(dir.file("empty.m3u"), "#EXTM3U\r\n");
    test::writeFile(dir.file("bom.m3u"), "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,A\r\n/a.mp3\r\n");
    struct Case {
        const char* name;
        std::string path;
        int rowsAfter;
        std::string message;
    };
    const Case cases[] = {
        {"a line not understood", dir.file("notes.m3u"), 3,
         m3uBadLineMessage(dir.file("notes.m3u"), {1, "just some text"})},
        {"header in lower case", dir.file("lower.m3u"), 1, ""},
        {"a folder", dir.path(), 3, m3uUnreadableMessage(dir.path())},
        {"an empty playlist empties the list", dir.file("empty.m3u"), 0, ""},
        {"a byte-order mark before the header", dir.file("bom.m3u"), 1, ""},
    };
    for (const Case& c : cases) {
        SetFixture f;
        fill(f.set.master(), {"a", "b", "c"});
        f.set.master().setHighlighted(1);
        // The return value is not checked; each case is judged by the rows and the messages left
        // behind.
        f.set.LoadPlaylistIntoList(c.path);
        EXPECT_EQ(f.set.master().size(), c.rowsAfter) << c.name;
        if (c.message.empty()) {
            EXPECT_TRUE(f.messages.shown.empty()) << c.name;
        } else {
            // A refused file shows exactly one message, captioned Error, whose text must equal the
            // helper's.
            ASSERT_EQ(f.messages.shown.size(), 1u) << c.name;
            EXPECT_EQ(f.messages.shown[0].text, c.message) << c.name;
            EXPECT_EQ(f.messages.shown[0].caption, "Error") << c.name;
            EXPECT_EQ(f.set.master().highlighted(), 1) << c.name;
        }
    }
}

// The generator's hand-over replaces Master, but never with nothing: an empty list (or one that
// cannot be read) is told and Master keeps the operator's running order.
TEST(PlaylistFiles, TheGeneratorsListReplacesMasterUnlessItIsEmpty) {
    test::TempDir dir;
    test::writeFile(dir.file("Stack.m3u"), kQueenList);
    test::writeFile(dir.file("Empty.m3u"), "#EXTM3U\r\n");
    struct Case {
        const char* name;
        std::string path;
        bool loaded;
        Names masterAfter;
        std::string message;
    };
    const Case cases[] = {
        {"a list", dir.file("Stack.m3u"), true, {"Queen - Bohemian Rhapsody", "Jingle"}, ""},
        {"an empty list",
         dir.file("Empty.m3u"),
         false,
         {"a", "b", "c"},
         emptyStackMessage(dir.file("Empty.m3u"))},
        {"no list", dir.file("Missing.m3u"), false, {"a", "b", "c"}, ""},
    };
    for (const Case& c : cases) {
        SetFixture f;
        fill(f.set.master(), {"a", "b", "c"});
        // Slave is current, yet the hand-over writes to Master only.
        f.set.setCurrentList(ListId::Slave);
        EXPECT_EQ(f.set.loadStackIntoMaster(c.path), c.loaded) << c.name;
        EXPECT_EQ(names(f.set.master()), c.masterAfter) << c.name;
        if (c.loaded) {
            EXPECT_TRUE(f.messages.shown.empty()) << c.name;
        } else {
            ASSERT_EQ(f.messages.shown.size(), 1u) << c.name;
            // A missing file still shows one message, but its text is not pinned here.
            if (!c.message.empty()) {
                EXPECT_EQ(f.messages.shown[0].text, c.message) << c.name;
            }
        }
    }
}

TEST(PlaylistFiles, PlainAndUtf8ListsFromElsewhere) {
    SetFixture f;
    test::TempDir dir;
    // A plain list's entries are named and timed as dropped files are.
    f.info.set("/music/Рассвет.flac", {true, "Исполнитель", "Рассвет"}, 185000);
    const std::string plain = dir.file("Эфир.m3u8");
    test::writeFile(plain, "/music/Рассвет.flac\n/music/Закат.opus\n");
    // The file has no header and no EXTINF lines; each line is taken as a path.
    ASSERT_TRUE(f.set.openPlaylistFile(plain));
    const Playlist& list = f.set.currentList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.fields(0).DisplayName, "Исполнитель - Рассвет");
    EXPECT_EQ(list.fields(0).TimeText, "03:05");
    EXPECT_EQ(list.fields(0).FileName, "/music/Рассвет.flac");
    EXPECT_EQ(list.fields(1).DisplayName, "Закат");
    EXPECT_EQ(list.fields(1).TimeText, "??:??");

    // Saved as ".m3u8" the list is UTF-8 even where every character would fit CP1251; read
    // back it is the same list.
    const std::string copy = dir.file("Копия.m3u8");
    ASSERT_TRUE(f.set.saveCurrentAs(copy));
    std::string bytes;
    ASSERT_TRUE(base::readWholeFile(copy, bytes));
    // The row's 03:05 goes out as 185 seconds, and the Cyrillic text goes out as UTF-8.
    EXPECT_NE(bytes.find("#EXTINF:185,Исполнитель - Рассвет\r\n/music/Рассвет.flac\r\n"),
              std::string::npos);
    ASSERT_TRUE(f.set.openPlaylistFile(copy));
    EXPECT_EQ(f.set.currentList().fields(0).DisplayName, "Исполнитель - Рассвет");
    EXPECT_EQ(f.set.currentList().fields(1).FileName, "/music/Закат.opus");
    EXPECT_TRUE(f.messages.shown.empty());
}

// Opening names the current list after the file, and Save As renames it again. Master, never
// opened, keeps the name noname.
TEST(PlaylistFiles, OpenSaveAsAndRecentItems) {
    SetFixture f;
    test::TempDir dir;
    const std::string path = dir.file("q.m3u");
    test::writeFile(path, kQueenList);
    f.set.setCurrentList(ListId::Slave);
    EXPECT_FALSE(f.set.currentListNamed());
    EXPECT_TRUE(f.set.openPlaylistFile(path));
    EXPECT_TRUE(f.set.currentListNamed());
    EXPECT_EQ(f.set.fileName(ListId::Slave), path);
    EXPECT_EQ(f.set.fileName(ListId::Master), "noname");
    EXPECT_EQ(f.set.slave().size(), 2);

    const std::string copy = dir.file("copy.m3u");
    // The copy is byte-identical to the source because kQueenList is already in the writer's own
    // form: header, EXTINF lines and CRLF ends.
    EXPECT_TRUE(f.set.saveCurrentAs(copy));
    EXPECT_EQ(f.set.fileName(ListId::Slave), copy);
    std::string a;
    std::string b;
    ASSERT_TRUE(base::readWholeFile(path, a));
    ASSERT_TRUE(base::readWholeFile(copy, b));
    EXPECT_EQ(a, b);

    // Recent-file captions are the number, a dot, a space and the path.
    EXPECT_EQ(recentItemCaption(1, "/lists/Morning.m3u"), "1. /lists/Morning.m3u");
}

// A double-clicked playlist stays a single row when saved and when loaded again; it is not
// expanded into its tracks.
TEST(PlaylistFiles, APlaylistEntryIsSavedAsOneRowAndStaysOneWhenLoaded) {
    SetFixture f;
    test::TempDir dir;
    const std::string inner = dir.file("inner.m3u");
    test::writeFile(inner, kQueenList);
    f.set.master().appendRow(makeEntry("Song", "03:07", "/music/song.mp3"));
    // Appended after Song as one row for the whole playlist.
    f.set.explorerDoubleClick(inner);
    ASSERT_EQ(f.set.master().size(), 2);

    const std::string saved = dir.file("saved.m3u");
    ASSERT_TRUE(f.set.WriteM3u(saved));
    std::string text;
    ASSERT_TRUE(base::readWholeFile(saved, text));
    // 03:07 goes out as 187 seconds. The playlist row carries 245, the sum of its two tracks, with
    // its file name as title and its full path.
    EXPECT_EQ(text, "#EXTM3U\r\n#EXTINF:187,Song\r\n/music/song.mp3\r\n#EXTINF:245,inner.m3u\r\n" +
                        inner + "\r\n");

    ASSERT_TRUE(f.set.LoadPlaylistIntoList(saved));
    ASSERT_EQ(f.set.master().size(), 2);
    // Reloading keeps the playlist as the single second row, pointing at inner.m3u.
    EXPECT_EQ(f.set.master().fields(1).FileName, inner);
}

// The highlighted row 1 points at a playlist. Expanding replaces it with the tracks it holds and
// returns the new highlight, which stays on index 1 whenever any row takes its place.
TEST(PlaylistFiles, ExpandingAPlaylistEntry) {
    test::TempDir dir;
    const std::string queen = dir.file("queen.m3u");
    const std::string empty = dir.file("empty.m3u");
    const std::string outer = dir.file("outer.m3u");
    const std::string notPlaylist = dir.file("text.m3u");
    test::writeFile(notPlaylist, "hello\r\n");
    test::writeFile(queen, kQueenList);
    test::writeFile(empty, "#EXTM3U\r\n");
    // outer.m3u holds queen.m3u and then one track, so a nested expansion must put Queen's two
    // tracks before x.
    test::writeFile(outer,
                    "#EXTM3U\r\n#EXTINF:245,Q\r\n" + queen + "\r\n#EXTINF:1,x\r\n/x.mp3\r\n");

    struct Case {
        const char* name;
        std::string playlist;  // the entry at index 1, highlighted
        bool withFollower;     // an entry "after" follows it
        Names rows;
        int highlight;
        std::size_t messages;
    };
    const Case cases[] = {
        {"its entries take its place",
         queen,
         true,
         {"before", "Queen - Bohemian Rhapsody", "Jingle", "after"},
         1,
         0},
        {"nested playlists are expanded in turn",
         outer,
         true,
         {"before", "Queen - Bohemian Rhapsody", "Jingle", "x", "after"},
         1,
         0},
        {"an empty playlist gives way to the next entry", empty, true, {"before", "after"}, 1, 0},
        {"a missing playlist gives way to the next entry",
         dir.file("gone.m3u"),
         true,
         {"before", "after"},
         1,
         1},
        {"the last entry leaves nothing highlighted", empty, false, {"before"}, -1, 0},
        {"a file that is no playlist gives way to the next entry",
         notPlaylist,
         true,
         {"before", "after"},
         1,
         1},
    };
    for (const Case& c : cases) {
        SetFixture f;
        Playlist& master = f.set.master();
        master.appendRow(makeEntry("before"));
        master.appendRow(makeEntry("list", "00:00", c.playlist));
        if (c.withFollower) {
            master.appendRow(makeEntry("after"));
        }
        master.setHighlighted(1);
        // Missing and non-playlist files show one message each; an empty playlist just vanishes.
        EXPECT_EQ(f.set.ExpandPlaylistEntry(), c.highlight) << c.name;
        EXPECT_EQ(names(master), c.rows) << c.name;
        EXPECT_EQ(master.highlighted(), c.highlight) << c.name;
        // Numbers are rewritten after the change, so the last row's number equals the row count.
        EXPECT_EQ(master.number(master.size() - 1), std::to_string(master.size())) << c.name;
        EXPECT_EQ(f.messages.shown.size(), c.messages) << c.name;
    }
}

// A playlist met again while it is being expanded is dropped rather than read again, so both
// self-reference and mutual reference come to an end.
TEST(PlaylistFiles, APlaylistAlreadyBeingExpandedIsNotExpandedAgain) {
    test::TempDir dir;
    const std::string self = dir.file("self.m3u");
    const std::string a = dir.file("a.m3u");
    const std::string b = dir.file("b.m3u");
    auto entry = [](const std::string& title, const std::string& path) {
        return "#EXTINF:1," + title + "\r\n" + path + "\r\n";
    };
    // It names itself twice, the second time through another spelling of its folder.
    test::writeFile(self, "#EXTM3U\r\n" + entry("self", self) + entry("z", "/z.mp3") +
                              entry("again", dir.path() + "/./self.m3u"));
    // Two playlists that hold each other.
    test::writeFile(a, "#EXTM3U\r\n" + entry("b", b) + entry("a1", "/a1.mp3"));
    test::writeFile(b, "#EXTM3U\r\n" + entry("a", a) + entry("b1", "/b1.mp3"));
    const struct {
        std::string playlist;
        Names rows;
    } cases[] = {{self, {"z", "after"}}, {a, {"b1", "a1", "after"}}};
    for (const auto& c : cases) {
        SetFixture f;
        f.set.master().appendRow(makeEntry("list", "00:01", c.playlist));
        f.set.master().appendRow(makeEntry("after"));
        f.set.master().setHighlighted(0);
        // The highlight stays on index 0, now the first expanded track.
        EXPECT_EQ(f.set.ExpandPlaylistEntry(), 0) << c.playlist;
        EXPECT_EQ(names(f.set.master()), c.rows) << c.playlist;
    }
}

// A row that is not a playlist is left as is and its index returned. An empty list with no
// highlight returns -1.
TEST(PlaylistFiles, AnAudioEntryIsNotExpanded) {
    SetFixture f;
    fill(f.set.master(), {"a", "b"});
    f.set.master().setHighlighted(1);
    EXPECT_EQ(f.set.ExpandPlaylistEntry(), 1);
    EXPECT_EQ(names(f.set.master()), (Names{"a", "b"}));
    SetFixture none;
    EXPECT_EQ(none.set.ExpandPlaylistEntry(), -1);
}

TEST(PlaylistFiles, RefreshOnAirEntry) {
    struct Case {
        const char* name;
        std::string path;
        TrackTag tag;
        std::string timeBefore;
        std::string label;
        std::string report;
        std::string displayName;
        std::string timeAfter;
        int probes;
    };
    const Case cases[] = {
        {"tag and unknown duration",
         "/m/a.mp3",
         {true, "Artist", "Title"},
         "??:??",
         "Artist\r\nTitle",
         "Artist - Title",
         "Artist - Title",
         "03:20",
         1},
        {"no tag, known duration", "/m/song.mp3", {}, "02:00", "song", "", "song", "02:00", 0},
        {"blank tag", "/m/blank.mp3", {true, "", ""}, "02:00", "blank", "", "blank", "02:00", 0},
        {"title only",
         "/m/t.ogg",
         {true, "", "Title"},
         "02:00",
         "\r\nTitle",
         "Title",
         "Title",
         "02:00",
         0},
        {"CD track always probed",
         "/cd/Track01.cda",
         {},
         "02:00",
         "Track01",
         "",
         "Track01",
         "03:20",
         1},
    };
    for (const Case& c : cases) {
        SetFixture f;
        f.info.set(c.path, c.tag, 200000);
        PlaylistEntry e = makeEntry("old", c.timeBefore, c.path);
        // A PLAYLIST marker is set so the test can see the refresh clear it.
        e.Marker = "PLAYLIST";
        fill(f.set.master(), {"first"});
        f.set.master().appendRow(e);
        // Numbers are written first, so the check that row 1 still reads 2 shows the refresh keeps
        // them.
        f.set.RenumberList();
        const OnAirText text = f.set.RefreshOnAirEntry(c.path, 1);
        // With artist and title, the label puts them on two CRLF-separated lines and the report
        // title joins them with a dash. A blank or absent tag gives the file name without
        // extension and an empty report title; a title alone gives an empty first line.
        EXPECT_EQ(text.label, c.label) << c.name;
        EXPECT_EQ(text.reportTitle, c.report) << c.name;
        const PlaylistEntry after = f.set.master().entry(1);
        EXPECT_EQ(after.DisplayName, c.displayName) << c.name;
        EXPECT_EQ(after.TimeText, c.timeAfter) << c.name;
        EXPECT_EQ(after.Marker, "") << c.name;
        EXPECT_EQ(after.Number, "2") << c.name;
        EXPECT_EQ(f.info.probes.load(), c.probes) << c.name;
    }
    SetFixture f;
    // Row 3 does not exist in an empty list; the label still comes from the file name.
    EXPECT_EQ(f.set.RefreshOnAirEntry("/m/x.mp3", 3).label, "x");  // no such row: label only
}

TEST(PlaylistFiles, AFolderDroppedOnRowFiveLandsThereInScanOrder) {
    SetFixture f;
    test::TempDir dir;
    // Created in the order b, a, notes, c, they land as a, b, c. notes.txt is skipped, and the
    // upper-case .MP3 extension still counts.
    for (const char* name : {"b.mp3", "a.MP3", "notes.txt", "c.wav"}) {
        test::writeFile(dir.file(name), "x");
    }
    testing::fillNumbered(f.set.master(), 8);
    f.set.master().setHighlighted(6);
    std::atomic<bool> cancel{false};
    NoProgress progress;
    EXPECT_EQ(f.set.dropFromExplorer(dir.path(), 5, cancel, progress), 3u);
    const Names rows = names(f.set.master());
    // Row 5 means before r5: the three files go between r4 and r5.
    EXPECT_EQ(Names(rows.begin() + 4, rows.begin() + 9), (Names{"r4", "a", "b", "c", "r5"}));
    EXPECT_EQ(f.set.master().highlighted(), 9);  // r6, on air, moved down with its row
    // 8 + 3 = 11 rows, numbered again from 1.
    EXPECT_EQ(f.set.master().number(10), "11");
    // The fixture knows nothing of these files, so the time is unknown and the name is the file
    // name without extension.
    EXPECT_EQ(f.set.master().fields(5).TimeText, "??:??");
    EXPECT_EQ(f.set.master().fields(5).FileName, dir.file("a.MP3"));

    // Dropped below the last row: appended.
    EXPECT_EQ(f.set.dropFromExplorer(dir.file("c.wav"), -1, cancel, progress), 1u);
    EXPECT_EQ(names(f.set.master()).back(), "c");
}

// Search results go before row 5 in the order given. An empty artist or title leaves the other
// part alone, without the dash.
TEST(PlaylistFiles, DroppedSearchResultsKeepTheirOrder) {
    SetFixture f;
    testing::fillNumbered(f.set.master(), 8);
    const std::vector<FoundTrack> found = {
        {"A1", "T1", "01:00", "/m/1.mp3"},
        {"", "T2", "02:00", "/m/2.mp3"},
        {"A3", "", "??:??", "/m/3.mp3"},
    };
    f.set.dropFoundTracks(found, 5);
    const Names rows = names(f.set.master());
    EXPECT_EQ(Names(rows.begin() + 4, rows.begin() + 9),
              (Names{"r4", "A1 - T1", "T2", "A3", "r5"}));
    EXPECT_EQ(f.set.master().fields(6).TimeText, "02:00");
    EXPECT_EQ(f.set.master().fields(7).FileName, "/m/3.mp3");
    EXPECT_EQ(f.set.master().number(7), "8");

    f.set.appendFoundTracks(found);
    EXPECT_EQ(names(f.set.master()).back(), "A3");
    // 8 rows, 3 inserted and 3 more appended make 14.
    EXPECT_EQ(f.set.master().size(), 14);
}

// A drop takes audio files and expands playlists, while a double click adds any existing file and
// adds a playlist as one row.
TEST(PlaylistFiles, DropsAndDoubleClicksFromTheFolderTree) {
    test::TempDir dir;
    const std::string text = dir.file("readme.txt");
    const std::string list = dir.file("list.m3u");
    test::writeFile(text, "hello");
    test::writeFile(list, kQueenList);
    std::atomic<bool> cancel{false};
    NoProgress progress;

    SetFixture f;
    fill(f.set.master(), {"a", "b"});
    // A text file dropped adds nothing; double-clicked it is added like any file.
    EXPECT_EQ(f.set.dropFromExplorer(text, 0, cancel, progress), 0u);
    EXPECT_EQ(f.set.master().size(), 2);
    f.set.explorerDoubleClick(text);
    EXPECT_EQ(names(f.set.master()), (Names{"a", "b", "readme"}));

    // Roots, folders and missing files add nothing.
    f.set.explorerDoubleClick("/");
    f.set.explorerDoubleClick(dir.path());
    f.set.explorerDoubleClick(dir.file("gone.mp3"));
    EXPECT_EQ(f.set.master().size(), 3);

    // A playlist dropped on row 1 has its entries inserted there in file order.
    EXPECT_EQ(f.set.dropFromExplorer(list, 1, cancel, progress), 2u);
    EXPECT_EQ(names(f.set.master()),
              (Names{"a", "Queen - Bohemian Rhapsody", "Jingle", "b", "readme"}));
    // The two tracks read from the file stay in the scratch list after the drop.
    EXPECT_EQ(f.set.scratch().size(), 2);

    // Double-clicked, a playlist becomes one playlist entry at the end.
    f.set.explorerDoubleClick(list);
    const PlaylistEntry entry = f.set.master().entry(5);
    EXPECT_EQ(entry.Number, "6");
    EXPECT_EQ(entry.Marker, "PLAYLIST");
    EXPECT_EQ(entry.DisplayName, "list.m3u");
    // 04:05 is the 245 seconds of kQueenList's two tracks.
    EXPECT_EQ(entry.TimeText, "04:05");
    EXPECT_EQ(entry.FileName, list);

    // A playlist that vanished says so and adds nothing.
    f.set.explorerDoubleClick(dir.file("vanished.m3u"));
    EXPECT_EQ(f.set.master().size(), 6);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    // Unlike a missing audio file, which adds nothing silently, a missing playlist shows the
    // not-found message.
    EXPECT_EQ(f.messages.shown[0].text, m3uNotFoundMessage(dir.file("vanished.m3u")));
}

// With a selection, the playlist row goes before the first selected row, index 1; without one, it
// is appended.
TEST(PlaylistFiles, InsertPlaylistGoesBeforeTheSelectionOrAtTheEnd) {
    test::TempDir dir;
    const std::string list = dir.file("list.m3u");
    test::writeFile(list, kQueenList);
    SetFixture f;
    fill(f.set.master(), {"a", "b", "c"});
    select(f.set.master(), {1, 2});
    f.set.insertPlaylist(list);
    EXPECT_EQ(names(f.set.master()), (Names{"a", "PLAYLIST  list.m3u", "b", "c"}));
    EXPECT_EQ(f.set.master().fields(1).Marker, "");
    EXPECT_EQ(f.set.master().fields(1).TimeText, "04:05");

    f.set.master().clearSelection();
    f.set.insertPlaylist(list);
    EXPECT_EQ(f.set.master().entry(4).DisplayName, "list.m3u");
    EXPECT_EQ(f.set.master().entry(4).Marker, "PLAYLIST");
    // Appended after a, the first playlist row, b and c, so it is row 4, numbered 5.
    EXPECT_EQ(f.set.master().entry(4).Number, "5");
}

// AddFile inserts at the insert index and moves that index on by one, so successive files keep
// their order.
TEST(PlaylistFiles, AddFileKeepsTheOrderAtTheInsertIndex) {
    SetFixture f;
    f.info.set("/m/1.mp3", {true, "One", "Song"}, 61000);
    fill(f.set.master(), {"a", "b"});
    f.set.setInsertIndex(1);
    f.set.AddFile("/m/1.mp3");
    f.set.AddFile("/m/2.mp3");
    EXPECT_EQ(f.set.insertIndex(), 3);
    EXPECT_EQ(names(f.set.master()), (Names{"a", "One - Song", "2", "b"}));
    // 61000 ms is 1 minute 1 second.
    EXPECT_EQ(f.set.master().fields(1).TimeText, "01:01");
    EXPECT_EQ(f.set.master().fields(2).TimeText, "??:??");

    // addChosenFiles puts its files at the end, after b rather than at the remembered index 3, and
    // leaves the insert index at -1. line.in is named line like any other file.
    f.set.addChosenFiles({"/m/3.mp3", "line.in"});
    EXPECT_EQ(f.set.insertIndex(), -1);
    EXPECT_EQ(names(f.set.master()), (Names{"a", "One - Song", "2", "b", "3", "line"}));
    EXPECT_EQ(f.set.master().number(5), "6");
}

}  // namespace
}  // namespace noctiva::playlists
