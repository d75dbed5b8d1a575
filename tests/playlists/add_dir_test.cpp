/*
 * Tests PlaylistSet::AddDir and scanAudioFolder on directory trees built in a temporary directory.
 * ScriptedProgress records each callback AddDir makes: folders entered, unreadable folders, the
 * file count when adding starts, gauge percentages and the final call. It can also set the shared
 * cancel flag at a chosen folder or gauge step to act as Esc. The tests compare the master list,
 * return counts and the recorded calls, repeating some runs with different worker counts.
 */
#include "playlists/add_dir.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "playlist_test_support.hpp"
#include "playlists/playlist_set.hpp"
#include "support/fixtures.hpp"
#include "support/named_pipe.hpp"

namespace noctiva::playlists {
namespace {

using testing::names;
using testing::SetFixture;

using Names = std::vector<std::string>;

// Parent folders are created first so nested relative paths work. The content "x" is not audio, so
// display names come from file names.
void touch(const test::TempDir& dir, const std::string& relative) {
    const std::filesystem::path path = dir.file(relative);
    std::filesystem::create_directories(path.parent_path());
    test::writeFile(path.string(), "x");
}

// Records what the window would be shown and can press Esc at a chosen moment.
class ScriptedProgress : public AddDirProgress {
  public:
    // Only a reference to the cancel flag is kept, so the caller's flag must outlive this object.
    explicit ScriptedProgress(std::atomic<bool>& cancel) : cancel_(cancel) {}
    void scanningFolder(const std::string& folder) override {
        folders.push_back(folder);
        // Folders are counted from 1, so the default of 0 never triggers.
        if (static_cast<int>(folders.size()) == escAtFolder) {
            cancel_.store(true);
        }
    }
    void folderUnreadable(const std::string& folder) override { unreadable.push_back(folder); }
    void addingStarted(std::size_t files) override { started.push_back(files); }
    void progress(int percent) override {
        gauge.push_back(percent);
        // Gauge steps are counted from 1, so escAtFile = 3 cancels on the third report.
        if (static_cast<int>(gauge.size()) == escAtFile) {
            cancel_.store(true);
        }
    }
    void finished() override { ++finishedCalls; }

    int escAtFolder = 0;
    int escAtFile = 0;
    std::vector<std::string> folders;
    std::vector<std::string> unreadable;
    std::vector<std::size_t> started;
    std::vector<int> gauge;
    int finishedCalls = 0;

  private:
    std::atomic<bool>& cancel_;
};

TEST(AddDir, DepthFirstInSortedOrderWhateverTheWorkers) {
    test::TempDir dir;
    for (const char* f : {"c.mp3", "B/z.mp3", "B/a.wav", "B/notes.txt", "d/e.ogg", "d/f/g.wma",
                          "A.mp3", "cover.jpg", "Track01.cda"}) {
        touch(dir, f);
    }
    // Files and folders are sorted together without regard to case, and each folder is entered
    // where it sorts: A.mp3, B/, c.mp3, d/, Track01.cda. Non-audio files are left out.
    const Names expected = {"A", "a", "z", "c", "e", "g", "Track01"};
    for (int workers : {0, 1, 2, 4}) {
        SetFixture f;
        f.set.setAddDirWorkers(workers);
        // AddDir clears a cancel flag that is already set before scanning.
        std::atomic<bool> cancel{true};  // a stale Esc from before is forgotten
        ScriptedProgress progress(cancel);
        // The trailing slash is accepted, and the folders reported below carry no slash.
        EXPECT_EQ(f.set.AddDir(dir.path() + "/", cancel, progress), expected.size());
        EXPECT_EQ(names(f.set.master()), expected) << workers << " workers";
        EXPECT_EQ(f.set.master().fields(1).FileName, dir.file("B/a.wav"));
        EXPECT_EQ(progress.folders,
                  (Names{dir.path(), dir.file("B"), dir.file("d"), dir.file("d/f")}));
        EXPECT_EQ(progress.started, std::vector<std::size_t>{expected.size()});
        // For 7 files the gauge is i × 100 / 6 truncated, for i from 0 to 6: 0, 16, 33, 50, 66,
        // 83, 100.
        EXPECT_EQ(progress.gauge, (std::vector<int>{0, 16, 33, 50, 66, 83, 100}));
        EXPECT_EQ(progress.finishedCalls, 1);
        // Each added file has its information read exactly once, whatever the worker count.
        EXPECT_EQ(f.info.tagReads.load(), static_cast<int>(expected.size()));
    }
}

TEST(AddDir, EscDuringTheScanStillAddsWhatWasFound) {
    test::TempDir dir;
    for (const char* f : {"a.mp3", "b/x.mp3", "c.mp3"}) {
        touch(dir, f);
    }
    SetFixture f;
    std::atomic<bool> cancel{false};
    ScriptedProgress progress(cancel);
    // Esc on entering "b" stops the scan, so c.mp3 is never found and only "a", found before, is
    // added. The flag is false again afterwards.
    progress.escAtFolder = 2;  // Esc once the scan enters b
    EXPECT_EQ(f.set.AddDir(dir.path(), cancel, progress), 1u);
    EXPECT_EQ(names(f.set.master()), Names{"a"});
    EXPECT_FALSE(cancel.load());
}

TEST(AddDir, EscDuringTheAddKeepsTheEntriesAddedSoFar) {
    test::TempDir dir;
    for (int i = 0; i < 40; ++i) {
        touch(dir, "f" + std::to_string(100 + i) + ".mp3");
    }
    for (int workers : {0, 2}) {
        SetFixture f;
        f.set.setAddDirWorkers(workers);
        std::atomic<bool> cancel{false};
        ScriptedProgress progress(cancel);
        progress.escAtFile = 3;
        // Cancelling at the third gauge step keeps the three entries added so far, and finished is
        // still called once.
        EXPECT_EQ(f.set.AddDir(dir.path(), cancel, progress), 3u);
        EXPECT_EQ(names(f.set.master()), (Names{"f100", "f101", "f102"})) << workers;
        EXPECT_EQ(progress.finishedCalls, 1);
    }
}

TEST(AddDir, OneFileGaugeAndAFolderThatIsNotThere) {
    test::TempDir dir;
    touch(dir, "only.mp3");
    SetFixture f;
    std::atomic<bool> cancel{false};
    ScriptedProgress progress(cancel);
    EXPECT_EQ(f.set.AddDir(dir.path(), cancel, progress), 1u);
    // A single file reports only 0 on the gauge.
    EXPECT_EQ(progress.gauge, std::vector<int>{0});

    ScriptedProgress missing(cancel);
    EXPECT_EQ(f.set.AddDir(dir.file("nowhere"), cancel, missing), 0u);
    // A missing folder is reported as unreadable, and addingStarted is still called with 0.
    EXPECT_EQ(missing.unreadable, Names{dir.file("nowhere")});
    EXPECT_EQ(missing.started, std::vector<std::size_t>{0});
}

TEST(AddDir, ALinkBackUpTheTreeIsScannedOnce) {
    test::TempDir dir;
    touch(dir, "top/a.mp3");
    touch(dir, "top/sub/b.mp3");
    // The link points back at "top", and the scan visits that folder only once.
    std::filesystem::create_directory_symlink(dir.file("top"), dir.file("top/sub/loop"));
    std::atomic<bool> cancel{false};
    ScriptedProgress progress(cancel);
    const auto files = scanAudioFolder(dir.file("top"), cancel, progress);
    EXPECT_EQ(files, (Names{dir.file("top/a.mp3"), dir.file("top/sub/b.mp3")}));
}

// A pipe named like an audio file would block the reading of its information for ever, and the
// add could not even be cancelled: the scan takes regular files only.
TEST(AddDir, APipeNamedLikeAnAudioFileIsLeftOut) {
    test::TempDir dir;
    touch(dir, "top/a.mp3");
    test::makeNamedPipe(dir.file("top/b.mp3"));
    touch(dir, "top/c.wav");
    std::atomic<bool> cancel{false};
    ScriptedProgress progress(cancel);
    std::vector<std::string> files;
    EXPECT_TRUE(test::returnsWithoutWaiting(dir.file("top/b.mp3"), [&] {
        files = scanAudioFolder(dir.file("top"), cancel, progress);
    }));
    EXPECT_EQ(files, (Names{dir.file("top/a.mp3"), dir.file("top/c.wav")}));
}

// Uses real encoded files with a fresh PlaylistSet instead of the fixture.
TEST(AddDir, RealFilesGetTheirTagsAndDurations) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("music/sub"));
    test::makeTone(dir.file("music/sub/tagged.mp3"),
                   {.seconds = 2.0,
                    .codec = {"-c:a", "libmp3lame", "-b:a", "64k", "-write_id3v1", "1", "-metadata",
                              "artist=Band", "-metadata", "title=Song"}});
    test::makeTone(dir.file("music/plain.wav"), {.seconds = 1.5, .codec = {}});
    test::writeFile(dir.file("music/broken.ogg"), "not an ogg file");

    RowClipboard clipboard;
    MediaTrackInfo info;
    testing::RecordingMessages messages;
    PlaylistSet set(clipboard, info, messages);
    std::atomic<bool> cancel{false};
    AddDirProgress progress;
    ASSERT_EQ(set.AddDir(dir.file("music"), cancel, progress), 3u);
    set.RenumberList();
    const Playlist& master = set.master();
    // The broken Ogg file is still added, named from its file with an unknown time. The 1.5 s tone
    // shows "00:01" because seconds are truncated.
    EXPECT_EQ(master.entry(0).DisplayName, "broken");
    EXPECT_EQ(master.entry(0).TimeText, "??:??");
    EXPECT_EQ(master.entry(1).DisplayName, "plain");
    EXPECT_EQ(master.entry(1).TimeText, "00:01");
    EXPECT_EQ(master.entry(2).DisplayName, "Band - Song");
    EXPECT_EQ(master.entry(2).TimeText, "00:02");
    // The total of 2.0 + 1.5 s is truncated to 0:00:03 in the count text that RenumberList leaves.
    EXPECT_EQ(set.lastCountText(), " Треков: 3 [0:00:03]");
}

}  // namespace
}  // namespace noctiva::playlists
