#include "base/atomic_file.hpp"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/fixtures.hpp"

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

}  // namespace
}  // namespace noctiva::base
