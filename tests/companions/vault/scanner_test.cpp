/*
 * Tests the folder scanner and track reader against a copy of the shared library tree, through an
 * SQLite store. Each test copies the tree into its own work folder. A first scan reads tags and
 * skips damaged files, and later scans compare stored stamps to read only what changed and drop
 * what vanished. Other tests cover unreachable folders, cancellation and progress reports. They
 * also cover unreadable or overlong paths and how `libraryFolder` makes a folder absolute and
 * plain. `DeepFolders` builds folders too deep to name whole.
 */
#include "companions/vault/scanner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "companions/vault/sqlite_store.hpp"
#include "companions/vault/track_reader.hpp"
#include "library_tree.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::vault {
namespace {

namespace fs = std::filesystem;

// The tree here lacks the CLI suite's extra quoted copy, so scans find 8 files, not 9.
class ScannerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();  // one tree for the suite, made once
        tree_ = test::makeLibraryTree(dir_->file("library"));
    }
    static void TearDownTestSuite() { dir_.reset(); }
    // A copy of the tree that a test may change.
    std::string copyTree() {
        // The copy lives in the per-test folder, so a test may delete or rewrite files without
        // affecting others.
        const std::string root = work_.file("library");
        fs::copy(tree_.root, root, fs::copy_options::recursive);
        return root;
    }

    static std::unique_ptr<test::TempDir> dir_;
    static test::LibraryTree tree_;
    test::TempDir work_;
};

std::unique_ptr<test::TempDir> ScannerTest::dir_;
test::LibraryTree ScannerTest::tree_;

TEST_F(ScannerTest, FirstScanStoresTagsAndSkipsDamagedFiles) {
    const std::string root = copyTree();
    SqliteStore store(work_.file("Vault.dfs"));
    std::vector<std::string> skipped;
    ScanOptions options;
    options.threads = 2;
    options.batchSize = 2;  // several transactions even for a small tree
    options.onSkipped = [&](const std::string& path, const std::string& why) {
        EXPECT_FALSE(why.empty());
        skipped.push_back(fs::path(path).filename().string());
    };
    const ScanResult result = scanFolders(store, {root}, options);
    // 8 found: five good tracks and three damaged ones. 5 read, 3 skipped.
    EXPECT_EQ(result.counts, (ScanCounts{.found = 8, .read = 5, .skipped = 3}));
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.unreachable.empty());
    // Two threads may skip in any order, so names are sorted before comparing.
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<std::string>{"cut.wma", "empty.ogg", "noise.mp3"}));
    EXPECT_EQ(store.count(), 5u);

    struct Expected {
        std::string path, title, artist, album, year, genre, comment, kind;
        std::int64_t approxMs;
    };
    // Genre 17 comes back as "Rock" and 0 as "Blues". The WMA, made with no date or comment,
    // stores both empty.
    const std::vector<Expected> expected = {
        {root + "/en/Queen - Bohemian.MP3", "Bohemian Rhapsody", "Queen", "A Night at the Opera",
         "1975", "Rock", "classic", "mp3", 1500},
        {root + "/ru/Кино/Группа крови.mp3", "Группа крови", "КИНО", "Группа крови", "1988", "Rock",
         "Music", "mp3", 2500},
        {root + "/ru/aria.ogg", "Беспечный ангел", "Ария", "Химера", "2001", "Металл", "Ёлочный",
         "ogg", 3000},
        {root + "/ru/Кино/Кукушка.wma", "Кукушка", "Кино", "Чёрный альбом", "", "Рок", "", "wma",
         2000},
        {root + "/wav/Station ID.wav", "Station ID", "", "", "", "Blues", "jingle", "wav", 500},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path);
        const auto r = store.find(e.path);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->title, e.title);
        EXPECT_EQ(r->artist, e.artist);
        EXPECT_EQ(r->album, e.album);
        EXPECT_EQ(r->year, e.year);
        EXPECT_EQ(r->genre, e.genre);
        EXPECT_EQ(r->comment, e.comment);
        EXPECT_EQ(r->kind, e.kind);
        // Durations may differ from the tone lengths by up to 80 ms.
        EXPECT_NEAR(static_cast<double>(r->durationMs), static_cast<double>(e.approxMs), 80.0);
        // The stored size must be the file's size on disk; the stamp comparison on rescans relies
        // on it.
        EXPECT_EQ(r->sizeBytes, static_cast<std::int64_t>(fs::file_size(e.path)));
    }
    // What was read is found as the player would ask for it.
    EXPECT_EQ(store.search(SearchField::Artist, "кино", 10).size(), 2u);
    // The prefix "ёлоч" must match the comment "Ёлочный".
    EXPECT_EQ(store.search(SearchField::Comment, "ёлоч", 10).size(), 1u);
}

// Folders nested under `root` until their path passes what the system opens, made and removed
// through folder handles (no path that long can be named whole).
class DeepFolders {
  public:
    // Each level is made with mkdirat and opened with openat relative to the previous handle, so
    // no call ever names the full path. The loop stops once an open fails, and made() then reports
    // false.
    DeepFolders(const std::string& root, int depth) {
        fds_.push_back(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (int i = 0; i < depth && fds_.back() >= 0; ++i) {
            ::mkdirat(fds_.back(), name_.c_str(), 0755);
            fds_.push_back(
                ::openat(fds_.back(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        // An empty deep.mp3 at the bottom gives the scanner a file whose path is too long to open.
        if (fds_.back() >= 0) {
            ::close(::openat(fds_.back(), "deep.mp3", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
    }
    // Teardown goes bottom-up: remove the file, then close each level's handle and remove that
    // folder through its parent's handle. A level's folder must be emptied before it can be
    // removed.
    ~DeepFolders() {
        if (fds_.back() >= 0) {
            ::unlinkat(fds_.back(), "deep.mp3", 0);
        }
        for (std::size_t i = fds_.size() - 1; i > 0; --i) {
            ::close(fds_[i]);
            ::unlinkat(fds_[i - 1], name_.c_str(), AT_REMOVEDIR);
        }
        ::close(fds_.front());
    }
    // Copying is deleted because two copies would close and remove the same handles twice.
    DeepFolders(const DeepFolders&) = delete;
    DeepFolders& operator=(const DeepFolders&) = delete;
    bool made() const { return fds_.back() >= 0; }

  private:
    // At 20 levels each name adds 251 characters, more than 5000 in all, beyond the 3800 the test
    // checks for.
    std::string name_ = std::string(250, 'd');
    std::vector<int> fds_;
};

TEST_F(ScannerTest, NamesFilesAsThisSystemDoesAndSaysWhatItCannotOpen) {
    const std::string root = copyTree();
    // A file without tags is titled by its name, where a backslash is no folder separator.
    const std::string untagged = root + "/back\\slash.wav";
    fs::copy_file(tree_.jingleWav, untagged);
    // Cutting the last 128 bytes removes the WAV's ID3v1 tag, leaving no tags at all.
    fs::resize_file(untagged, fs::file_size(untagged) - 128);  // without its ID3v1 tag
    const DeepFolders deep(root, 20);
    ASSERT_TRUE(deep.made());

    SqliteStore store(work_.file("Vault.dfs"));
    std::vector<std::pair<std::string, std::string>> skipped;
    ScanOptions options;
    options.onSkipped = [&](const std::string& path, const std::string& why) {
        skipped.emplace_back(path, why);
    };
    const ScanResult result = scanFolders(store, {root}, options);
    const auto record = store.find(untagged);
    ASSERT_TRUE(record.has_value());
    // The title is the file name without its extension, with the backslash kept as an ordinary
    // character.
    EXPECT_EQ(record->title, "back\\slash");
    EXPECT_EQ(result.counts.skipped, 4u);  // the three damaged files and the deep folder
    // Finds the skip report for a path under the deep folders that is longer than 3800 characters.
    const auto tooLong = std::find_if(skipped.begin(), skipped.end(), [&](const auto& s) {
        return s.first.starts_with(root + "/ddd") && s.first.size() > 3800;
    });
    ASSERT_NE(tooLong, skipped.end());
    EXPECT_NE(tooLong->second.find("too long"), std::string::npos) << tooLong->second;
}

TEST(TrackReader, TellsAFileItMayNotOpenFromADamagedOne) {
    test::TempDir dir;
    const std::string locked = dir.file("locked.mp3");
    { std::ofstream(locked) << "not read"; }
    ::chmod(locked.c_str(), 0);
    // The superuser reads anything: the reading is then done as nobody, in a child process.
    const auto whyOf = [&] {
        std::string why;
        TrackReader reader;
        EXPECT_FALSE(reader.read(locked, why).has_value());
        return why;
    };
    // For an ordinary user the chmod alone makes the file unreadable; rfind at 0 checks that the
    // reason starts with "cannot be read".
    if (::getuid() != 0) {
        EXPECT_EQ(whyOf().rfind("cannot be read", 0), 0u);
        return;
    }
    // The child drops to group and user 65534 before reading. Its exit code reports the outcome: 0
    // for the right reason, 1 for another reason, 2 when the ids could not be changed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        ::_exit(whyOf().rfind("cannot be read", 0) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: cannot become nobody, 1: told as something else";
}

TEST_F(ScannerTest, RescanReadsOnlyWhatChangedAndDropsWhatIsGone) {
    const std::string root = copyTree();
    SqliteStore store(work_.file("Vault.dfs"));
    scanFolders(store, {root});

    // Nothing changed: nothing read, damaged files tried again and skipped again.
    ScanResult again = scanFolders(store, {root});
    // Every stored track matches its stamp, so 5 are unchanged and 0 read; the 3 damaged files
    // still count as skipped.
    EXPECT_EQ(again.counts, (ScanCounts{.found = 8, .skipped = 3, .unchanged = 5}));

    // One file deleted, one retagged, one added; a damaged file repaired.
    const std::string kino = root + "/ru/Кино/Группа крови.mp3";
    fs::remove(root + "/en/Queen - Bohemian.MP3");
    test::tagMp3(kino, "Звезда по имени Солнце", "КИНО", "Звезда", "1989", "Music", 17);
    // The time is moved 5 seconds ahead, so the retagged file's stamp cannot equal the stored one.
    fs::last_write_time(kino, fs::last_write_time(kino) + std::chrono::seconds(5));
    fs::copy_file(root + "/wav/Station ID.wav", root + "/wav/Station ID 2.wav");
    fs::copy_file(root + "/ru/aria.ogg", root + "/bad/empty.ogg",
                  fs::copy_options::overwrite_existing);

    const ScanResult changed = scanFolders(store, {root});
    // Queen removed and Station ID 2 added keep 8 found. Read 3: the retagged Кино, the new copy
    // and the repaired empty.ogg. noise and cut stay skipped. aria, Кукушка and Station ID are
    // unchanged.
    EXPECT_EQ(changed.counts,
              (ScanCounts{.found = 8, .read = 3, .skipped = 2, .unchanged = 3, .removed = 1}));
    EXPECT_FALSE(store.find(root + "/en/Queen - Bohemian.MP3").has_value());
    // The old title must be gone, not kept alongside the new one.
    EXPECT_TRUE(store.search(SearchField::Title, "группа", 10).empty());
    // Both words must match the new title, "звезда" and the prefix "солн".
    const auto star = store.search(SearchField::Title, "звезда солн", 10);
    ASSERT_EQ(star.size(), 1u);
    EXPECT_EQ(star[0].path, kino);
    EXPECT_EQ(star[0].year, "1989");
    EXPECT_TRUE(store.find(root + "/bad/empty.ogg").has_value());
    EXPECT_EQ(store.count(), 6u);

    // A file that becomes unreadable loses its record rather than keep a stale one.
    test::writeFile(root + "/ru/aria.ogg", "broken now");
    // aria joins noise and cut as skipped, and its earlier record is dropped.
    const ScanResult broken = scanFolders(store, {root});
    EXPECT_EQ(broken.counts.skipped, 3u);
    EXPECT_FALSE(store.find(root + "/ru/aria.ogg").has_value());
}

TEST_F(ScannerTest, AnUnreachableFolderKeepsItsRecords) {
    const std::string root = copyTree();
    SqliteStore store(work_.file("Vault.dfs"));
    scanFolders(store, {root});
    ASSERT_EQ(store.count(), 5u);

    // The volume is away: the folder is gone, or its mount point lists empty.
    const std::string away = work_.file("away");
    // A renamed-away folder stands in for a volume that is not mounted; its 5 records must
    // survive.
    fs::rename(root, away);
    ScanResult gone = scanFolders(store, {root});
    EXPECT_EQ(gone.unreachable, std::vector<std::string>{root});
    EXPECT_EQ(store.count(), 5u);
    // An existing but empty folder is also treated as unreachable, so nothing is removed.
    fs::create_directory(root);
    gone = scanFolders(store, {root});
    EXPECT_EQ(gone.unreachable, std::vector<std::string>{root});
    EXPECT_EQ(gone.counts.removed, 0u);
    EXPECT_EQ(store.count(), 5u);
}

TEST_F(ScannerTest, ProgressAndCancel) {
    const std::string root = copyTree();
    SqliteStore store(work_.file("Vault.dfs"));
    std::atomic<bool> cancel{true};
    ScanOptions options;
    options.cancel = &cancel;
    // With cancel already set before the scan starts, nothing is read and nothing stored.
    const ScanResult stopped = scanFolders(store, {root}, options);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.counts.read, 0u);
    EXPECT_EQ(store.count(), 0u);

    cancel = false;
    std::vector<ScanProgress> seen;
    options.onProgress = [&](const ScanProgress& p) { seen.push_back(p); };
    const ScanResult done = scanFolders(store, {root}, options);
    EXPECT_FALSE(done.cancelled);
    ASSERT_GE(seen.size(), 2u);
    // Progress runs from 0 to all 8 files without going back. The last report carries the final
    // counts.
    EXPECT_EQ(seen.front().done, 0u);
    EXPECT_EQ(seen.back().done, 8u);
    EXPECT_EQ(seen.back().toRead, 8u);
    EXPECT_EQ(seen.back().counts, done.counts);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].done, seen[i - 1].done);
    }
}

TEST(LibraryFolder, IsAbsoluteAndPlain) {
    // A trailing slash is stripped, "." and ".." are resolved, "/" stays as it is, and a relative
    // name is joined to the current folder.
    EXPECT_EQ(libraryFolder("/music/rock/"), "/music/rock");
    EXPECT_EQ(libraryFolder("/music/./rock/../pop"), "/music/pop");
    EXPECT_EQ(libraryFolder("/"), "/");
    EXPECT_EQ(libraryFolder("music"), (fs::current_path() / "music").string());
}

}  // namespace
}  // namespace noctiva::companions::vault
