#include "companions/vault/scanner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "companions/vault/sqlite_store.hpp"
#include "library_tree.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::vault {
namespace {

namespace fs = std::filesystem;

class ScannerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();  // one tree for the suite, made once
        tree_ = test::makeLibraryTree(dir_->file("library"));
    }
    static void TearDownTestSuite() { dir_.reset(); }
    // A copy of the tree that a test may change.
    std::string copyTree() {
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
    EXPECT_EQ(result.counts, (ScanCounts{.found = 8, .read = 5, .skipped = 3}));
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.unreachable.empty());
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<std::string>{"cut.wma", "empty.ogg", "noise.mp3"}));
    EXPECT_EQ(store.count(), 5u);

    struct Expected {
        std::string path, title, artist, album, year, genre, comment, kind;
        std::int64_t approxMs;
    };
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
        EXPECT_NEAR(static_cast<double>(r->durationMs), static_cast<double>(e.approxMs), 80.0);
        EXPECT_EQ(r->sizeBytes, static_cast<std::int64_t>(fs::file_size(e.path)));
    }
    // What was read is found as the player would ask for it.
    EXPECT_EQ(store.search(SearchField::Artist, "кино", 10).size(), 2u);
    EXPECT_EQ(store.search(SearchField::Comment, "ёлоч", 10).size(), 1u);
}

TEST_F(ScannerTest, RescanReadsOnlyWhatChangedAndDropsWhatIsGone) {
    const std::string root = copyTree();
    SqliteStore store(work_.file("Vault.dfs"));
    scanFolders(store, {root});

    // Nothing changed: nothing read, damaged files tried again and skipped again.
    ScanResult again = scanFolders(store, {root});
    EXPECT_EQ(again.counts, (ScanCounts{.found = 8, .skipped = 3, .unchanged = 5}));

    // One file deleted, one retagged, one added; a damaged file repaired.
    const std::string kino = root + "/ru/Кино/Группа крови.mp3";
    fs::remove(root + "/en/Queen - Bohemian.MP3");
    test::tagMp3(kino, "Звезда по имени Солнце", "КИНО", "Звезда", "1989", "Music", 17);
    fs::last_write_time(kino, fs::last_write_time(kino) + std::chrono::seconds(5));
    fs::copy_file(root + "/wav/Station ID.wav", root + "/wav/Station ID 2.wav");
    fs::copy_file(root + "/ru/aria.ogg", root + "/bad/empty.ogg",
                  fs::copy_options::overwrite_existing);

    const ScanResult changed = scanFolders(store, {root});
    EXPECT_EQ(changed.counts,
              (ScanCounts{.found = 8, .read = 3, .skipped = 2, .unchanged = 3, .removed = 1}));
    EXPECT_FALSE(store.find(root + "/en/Queen - Bohemian.MP3").has_value());
    EXPECT_TRUE(store.search(SearchField::Title, "группа", 10).empty());
    const auto star = store.search(SearchField::Title, "звезда солн", 10);
    ASSERT_EQ(star.size(), 1u);
    EXPECT_EQ(star[0].path, kino);
    EXPECT_EQ(star[0].year, "1989");
    EXPECT_TRUE(store.find(root + "/bad/empty.ogg").has_value());
    EXPECT_EQ(store.count(), 6u);

    // A file that becomes unreadable loses its record rather than keep a stale one.
    test::writeFile(root + "/ru/aria.ogg", "broken now");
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
    fs::rename(root, away);
    ScanResult gone = scanFolders(store, {root});
    EXPECT_EQ(gone.unreachable, std::vector<std::string>{root});
    EXPECT_EQ(store.count(), 5u);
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
    EXPECT_EQ(seen.front().done, 0u);
    EXPECT_EQ(seen.back().done, 8u);
    EXPECT_EQ(seen.back().toRead, 8u);
    EXPECT_EQ(seen.back().counts, done.counts);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].done, seen[i - 1].done);
    }
}

TEST(LibraryFolder, IsAbsoluteAndPlain) {
    EXPECT_EQ(libraryFolder("/music/rock/"), "/music/rock");
    EXPECT_EQ(libraryFolder("/music/./rock/../pop"), "/music/pop");
    EXPECT_EQ(libraryFolder("/"), "/");
    EXPECT_EQ(libraryFolder("music"), (fs::current_path() / "music").string());
}

}  // namespace
}  // namespace noctiva::companions::vault
