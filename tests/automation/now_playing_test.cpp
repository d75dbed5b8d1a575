// What a website or an RDS encoder reads at each start: the entry on air and the next one, as JSON
// and as plain lines, written from the core and from noctiva-cli.
#include "automation/now_playing.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/atomic_file.hpp"
#include "playout_fixture.hpp"
#include "support/fixtures.hpp"

namespace noctiva::automation {
namespace {

TEST(NowPlayingFiles, JsonAndTextEscapeWhatTheyMustAndMarkUnknownEntries) {
    NowPlaying state;
    state.onAir = NowPlayingEntry{"Ансамбль \"Ритм\"", "Line\r\nbreak\\tab\t\x01", "/m/a.mp3",
                                  183000, "2026-12-12T10:00:00"};
    EXPECT_EQ(NowPlayingJson(state),
              "{\"on_air\": {\"artist\": \"Ансамбль \\\"Ритм\\\"\", \"title\": "
              "\"Line\\r\\nbreak\\\\tab\\t\\u0001\", \"file\": \"/m/a.mp3\", \"duration_ms\": "
              "183000, \"started\": \"2026-12-12T10:00:00\"}, \"next\": null}\n");
    // A line of the text file never breaks in two, whatever the tag holds.
    EXPECT_EQ(NowPlayingText(state), "Ансамбль \"Ритм\" - Line  break\\tab\t\x01\n\n");

    // Bytes that are no UTF-8 (an old disk's file name) keep the JSON valid; no artist gives the
    // title alone, and the next entry has no start time yet.
    state.onAir = std::nullopt;
    state.next = NowPlayingEntry{"", "Jingle", "/m/\xE0\xE1.wav", 0, ""};
    EXPECT_EQ(NowPlayingJson(state),
              "{\"on_air\": null, \"next\": {\"artist\": \"\", \"title\": \"Jingle\", \"file\": "
              "\"/m/\\ufffd\\ufffd.wav\", \"duration_ms\": 0, \"started\": null}}\n");
    EXPECT_EQ(NowPlayingText(state), "\nJingle\n");
}

TEST(NowPlayingFiles, AWriteReplacesBothFilesAndAFailureIsReported) {
    noctiva::test::TempDir dir;
    const NowPlayingWriter writer(dir.path());
    NowPlaying state;
    state.onAir = NowPlayingEntry{"A", "B", "/x.wav", 1000, "2026-12-12T10:00:00"};
    ASSERT_EQ(writer.Write(state), "");
    std::string text;
    ASSERT_TRUE(base::readWholeFile(dir.file("NowPlaying.txt"), text));
    EXPECT_EQ(text, "A - B\n\n");
    ASSERT_TRUE(base::readWholeFile(dir.file("NowPlaying.json"), text));
    EXPECT_EQ(text, NowPlayingJson(state));

    const NowPlayingWriter nowhere(dir.file("missing/folder"));
    const std::string failure = nowhere.Write(state);
    EXPECT_NE(failure.find("missing/folder/NowPlaying.json"), std::string::npos) << failure;
}

TEST(NowPlayingFiles, TheOnAirLabelSplitsIntoArtistAndTitle) {
    NowPlayingEntry entry;
    SplitOnAirLabel("Artist\r\nTitle - Part 2", entry);
    EXPECT_EQ(entry.artist, "Artist");
    EXPECT_EQ(entry.title, "Title - Part 2");
    SplitOnAirLabel("just a file", entry);
    EXPECT_EQ(entry.artist, "");
    EXPECT_EQ(entry.title, "just a file");
}

class NowPlayingAir : public test::PlayoutFixture {};

TEST_F(NowPlayingAir, EachStartTellsTheEntryOnAirAndTheOneAfterIt) {
    const std::string one = Track("one.wav", 0.1f, 1.0);
    const std::string two = Track("two.wav", 0.2f, 1.0);
    Add(one);
    Add(two);
    playlists::Playlist& master = lists_.master();

    struct Step {
        double runMs;
        std::string onAirFile;
        std::string onAirTitle;
        bool repeatList;
        std::string nextFile;  // empty: no next entry
    };
    const Step steps[] = {
        {100, one, "one", false, two},
        // The last entry has nothing after it, unless the list repeats.
        {1000, two, "two", false, ""},
    };
    master.setHighlighted(0);
    playout_->aPlay();
    for (const Step& step : steps) {
        Run(step.runMs);
        const auto starts = recorder_.Of(PlayoutEvent::Kind::Start);
        ASSERT_FALSE(starts.empty());
        const NowPlaying state =
            NowPlayingAt(*playout_, master, starts.back(), base::LocalTime{2026, 12, 12, 10});
        ASSERT_TRUE(state.onAir);
        EXPECT_EQ(state.onAir->file, step.onAirFile);
        EXPECT_EQ(state.onAir->title, step.onAirTitle);
        EXPECT_EQ(state.onAir->artist, "");
        EXPECT_NEAR(static_cast<double>(state.onAir->durationMs), 1000, 1);
        EXPECT_EQ(state.onAir->started, "2026-12-12T10:00:00");
        EXPECT_EQ(state.next ? state.next->file : std::string(), step.nextFile);
    }
    playout_->SetRepeatList(true);
    const NowPlaying wrapped =
        NowPlayingAt(*playout_, master, recorder_.Of(PlayoutEvent::Kind::Start).back(), {});
    ASSERT_TRUE(wrapped.next);
    EXPECT_EQ(wrapped.next->file, one);
    // With shuffle the next entry is drawn at the hand-over: nobody can tell it yet.
    playout_->SetShuffle(true);
    EXPECT_FALSE(
        NowPlayingAt(*playout_, master, recorder_.Of(PlayoutEvent::Kind::Start).back(), {}).next);
}

TEST(NowPlayingUpcoming, TheNextRowSplitsItsDisplayName) {
    playlists::RowClipboard clipboard;
    playlists::Playlist master(clipboard);
    master.appendRow({"1", "", "Артист - Песня - ремикс", "03:05", "/m/1.mp3", 0});
    master.appendRow({"2", "", "file name", "??:??", "/m/2.mp3", 0});
    auto next = UpcomingEntry(master, -1, false, false);
    EXPECT_FALSE(next);  // nothing on air
    next = UpcomingEntry(master, 0, false, false);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->artist, "");
    EXPECT_EQ(next->title, "file name");
    EXPECT_EQ(next->durationMs, 0);
    next = UpcomingEntry(master, 1, false, true);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->artist, "Артист");
    EXPECT_EQ(next->title, "Песня - ремикс");
    EXPECT_EQ(next->durationMs, 185000);
}

// noctiva-cli is built beside the test programs: <build>/src/cli/noctiva-cli.
std::string cliPath() {
    const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return (build / "src" / "cli" / "noctiva-cli").string();
}

TEST(NowPlayingCli, RenderWritesTheFilesAndRefusesAFolderThatIsNotThere) {
    noctiva::test::TempDir dir;
    const std::string one = test::WriteLevelWav(dir.file("one.wav"), 0.1f, 0.5);
    const std::string two = test::WriteLevelWav(dir.file("Группа - Хит.wav"), 0.2f, 0.5);
    noctiva::test::writeFile(dir.file("list.m3u"), "#EXTM3U\r\n#EXTINF:1,one\r\n" + one +
                                                       "\r\n#EXTINF:1,two\r\n" + two + "\r\n");
    std::filesystem::create_directory(dir.file("site"));
    const std::vector<std::string> base = {
        cliPath(), "render",           "--home", dir.file("home"), "--start", "2026-12-12 10:00:00",
        "-o",      dir.file("out.wav")};

    auto args = base;
    args.insert(args.end(), {"--now-playing", dir.file("site"), dir.file("list.m3u")});
    ASSERT_EQ(noctiva::test::runProgram(args), 0);
    // The files tell of the last start: the second entry, 0.5 s in, with nothing after it.
    std::string text;
    ASSERT_TRUE(base::readWholeFile(dir.file("site/NowPlaying.txt"), text));
    EXPECT_EQ(text, "Группа - Хит\n\n");
    ASSERT_TRUE(base::readWholeFile(dir.file("site/NowPlaying.json"), text));
    EXPECT_EQ(text, "{\"on_air\": {\"artist\": \"\", \"title\": \"Группа - Хит\", \"file\": \"" +
                        two +
                        "\", \"duration_ms\": 500, \"started\": \"2026-12-12T10:00:00\"}, "
                        "\"next\": null}\n");

    args = base;
    args.insert(args.end(), {"--now-playing", dir.file("nowhere"), dir.file("list.m3u")});
    EXPECT_EQ(noctiva::test::runProgram(args), 2);
}

}  // namespace
}  // namespace noctiva::automation
