#include "base/atomic_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/write_target.hpp"
#include "support/fixtures.hpp"
#include "support/named_pipe.hpp"

namespace noctiva::base {
namespace {

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const std::string path = dir.file("a.txt");
    ASSERT_TRUE(writeFileAtomically(path, "old").ok());
    ASSERT_TRUE(writeFileAtomically(path, "new content").ok());
    std::string content;
    ASSERT_TRUE(readWholeFile(path, content));
    EXPECT_EQ(content, "new content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(AtomicFile, KeepsPermissionsAndIgnoresLeftoversOfACrash) {
    test::TempDir dir;
    const std::string path = dir.file("p.ini");
    ASSERT_TRUE(writeFileAtomically(path, "a").ok());
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    test::writeFile(path + ".tmp-" + std::to_string(::getpid()), "left from a crash");
    ASSERT_TRUE(writeFileAtomically(path, "b").ok());
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string content;
    ASSERT_TRUE(readWholeFile(path, content));
    EXPECT_EQ(content, "b");
}

TEST(AtomicFile, FailureNamesTheStepAndKeepsTheOldFile) {
    test::TempDir dir;
    const auto missing = writeFileAtomically(dir.file("no/such/folder/x"), "data");
    EXPECT_EQ(missing.failedStep, WriteStep::Create);
    EXPECT_STREQ(writeStepName(missing.failedStep), "create");

    // A folder in the way of the rename: the temporary file is written, the rename fails.
    std::filesystem::create_directory(dir.file("target"));
    std::filesystem::create_directory(dir.file("target/inner"));
    const auto blocked = writeFileAtomically(dir.file("target"), "data");
    EXPECT_EQ(blocked.failedStep, WriteStep::Rename);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("target/inner")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

std::string contentOf(const std::string& path) {
    std::string content;
    EXPECT_TRUE(readWholeFile(path, content)) << path;
    return content;
}

std::size_t entriesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

// A file marked read-only is the user's "do not change": the rename into the folder would
// replace it all the same, so the save must refuse. The mark is the absence of every write bit,
// which the save honours even for the superuser, so this holds when the tests run as root.
TEST(AtomicFile, RefusesAReadOnlyTargetAndLeavesIt) {
    test::TempDir dir;
    const std::string path = dir.file("Default.prf");
    test::writeFile(path, "kept");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const WriteOutcome outcome = writeFileAtomically(path, "replaced");
    EXPECT_EQ(outcome.failedStep, WriteStep::Create);
    EXPECT_EQ(outcome.error, EACCES);
    EXPECT_EQ(contentOf(path), "kept");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    EXPECT_EQ(replaceRefusal(dir.file("missing")), 0);
}

// Saving through a link changes the file it names; the link stays a link (relative and
// absolute links, and a chain of two).
TEST(AtomicFile, WritesThroughSymbolicLinks) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    test::writeFile(dir.file("real/list.m3u"), "old");
    std::filesystem::create_symlink("real/list.m3u", dir.file("relative.m3u"));
    std::filesystem::create_symlink(dir.file("relative.m3u"), dir.file("chain.m3u"));

    ASSERT_TRUE(writeFileAtomically(dir.file("relative.m3u"), "one").ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("relative.m3u")));
    EXPECT_EQ(contentOf(dir.file("real/list.m3u")), "one");

    ASSERT_TRUE(writeFileAtomically(dir.file("chain.m3u"), "two").ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("chain.m3u")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("relative.m3u")));
    EXPECT_EQ(contentOf(dir.file("real/list.m3u")), "two");
    EXPECT_EQ(entriesIn(dir.file("real")), 1u);
}

// A name of 255 bytes, the most the file system allows: the temporary file beside it must not
// need a longer one.
TEST(AtomicFile, SavesAFileWhoseNameIsAtTheLimit) {
    test::TempDir dir;
    const std::string path = dir.file(std::string(251, 'n') + ".m3u");
    ASSERT_TRUE(writeFileAtomically(path, "first").ok());
    ASSERT_TRUE(writeFileAtomically(path, "second").ok());
    EXPECT_EQ(contentOf(path), "second");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(AtomicFile, ReadingRefusesAPipeAndAFolderAtOnce) {
    test::TempDir dir;
    const std::string pipe = dir.file("Default.prf");
    test::makeNamedPipe(pipe);
    bool read = true;
    std::string content = "x";
    EXPECT_TRUE(test::returnsWithoutWaiting(pipe, [&] { read = readWholeFile(pipe, content); }));
    EXPECT_FALSE(read);
    EXPECT_TRUE(content.empty());
    EXPECT_FALSE(readWholeFile(dir.path(), content));
}

}  // namespace
}  // namespace noctiva::base
