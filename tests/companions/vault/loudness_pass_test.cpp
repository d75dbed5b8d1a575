// The library's loudness pass: after the tags, every track without a loudness is measured and
// stored once; a file changed since its record is left for the next scan.
#include "companions/vault/loudness_pass.hpp"

#include <atomic>
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "companions/vault/scanner.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "library_tree.hpp"

namespace noctiva::companions::vault {
namespace {

class LoudnessPass : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_ = test::makeLibraryTree(work_.file("library"));
        // A track of known loudness: a stereo 997 Hz sine reads its peak level in LUFS.
        tone_ = test::makeTone(tree_.root + "/tone.wav", test::ToneSpec{997, 5, 0.1, 44100, 2, {}});
        store_ = std::make_unique<SqliteStore>(work_.file("Vault.dfs"));
        store_->addFolder(tree_.root);
        counts_ = scanFolders(*store_, {tree_.root}).counts;
    }
    test::TempDir work_;
    test::LibraryTree tree_;
    std::string tone_;
    std::unique_ptr<SqliteStore> store_;
    ScanCounts counts_;
};

TEST_F(LoudnessPass, MeasuresEveryTrackOnce) {
    const std::size_t stored = store_->count();
    ASSERT_GT(stored, 1u);
    EXPECT_FALSE(store_->find(tone_)->loudnessLufs);  // the tag pass leaves it to this pass

    std::size_t lastTotal = 0;
    LoudnessPassOptions options;
    options.threads = 2;
    options.onProgress = [&](std::size_t, std::size_t total) { lastTotal = total; };
    const LoudnessPassResult first = measureLoudness(*store_, options);
    EXPECT_EQ(first.measured + first.failed, stored);
    EXPECT_EQ(lastTotal, stored);
    EXPECT_FALSE(first.cancelled);
    const auto tone = store_->find(tone_);
    ASSERT_TRUE(tone && tone->loudnessLufs && tone->truePeakDbtp);
    EXPECT_NEAR(*tone->loudnessLufs, -20.0, 0.1);
    EXPECT_NEAR(*tone->truePeakDbtp, -20.0, 0.1);

    // Measured once: a second pass, and a rescan of unchanged files, leave them be.
    scanFolders(*store_, {tree_.root});
    const LoudnessPassResult second = measureLoudness(*store_, options);
    EXPECT_EQ(second.measured, 0u);
    EXPECT_EQ(second.failed, first.failed);  // what failed is tried again, and fails again
}

TEST_F(LoudnessPass, LeavesChangedFilesAndStopsWhenCancelled) {
    const std::atomic<bool> stop{true};
    LoudnessPassOptions cancelled;
    cancelled.cancel = &stop;
    EXPECT_TRUE(measureLoudness(*store_, cancelled).cancelled);
    EXPECT_FALSE(store_->find(tone_)->loudnessLufs);

    // Rewritten since the scan read it: its record describes another file.
    test::makeTone(tone_, test::ToneSpec{997, 3, 0.5, 44100, 2, {}});
    measureLoudness(*store_);
    EXPECT_FALSE(store_->find(tone_)->loudnessLufs);
    scanFolders(*store_, {tree_.root});
    measureLoudness(*store_);
    ASSERT_TRUE(store_->find(tone_)->loudnessLufs);
    EXPECT_NEAR(*store_->find(tone_)->loudnessLufs, 20 * std::log10(0.5), 0.1);
}

}  // namespace
}  // namespace noctiva::companions::vault
