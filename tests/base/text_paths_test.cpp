#include "base/text_paths.hpp"

#include <gtest/gtest.h>

namespace noctiva::base {
namespace {

struct PathCase {
    const char* path;
    const char* file;
    const char* ext;
    const char* folder;
    const char* stem;
};

TEST(TextPaths, PartsOfWindowsAndPosixPaths) {
    const PathCase cases[] = {
        {"C:\\Music\\Song.MP3", "Song.MP3", ".MP3", "C:\\Music\\", "C:\\Music\\Song"},
        {"/home/a/b.c/track", "track", "", "/home/a/b.c/", "/home/a/b.c/track"},
        {"D:track01.cda", "track01.cda", ".cda", "D:", "D:track01"},
        {"mixed/dir\\x.tar.gz", "x.tar.gz", ".gz", "mixed/dir\\", "mixed/dir\\x.tar"},
        {"", "", "", "", ""},
        {"noext", "noext", "", "", "noext"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filePart(c.path), c.file) << c.path;
        EXPECT_EQ(extensionOf(c.path), c.ext) << c.path;
        EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(withoutExtension(c.path), c.stem) << c.path;
    }
    EXPECT_EQ(withExtension("/a/b.m3u", ".hst"), "/a/b.hst");
}

TEST(TextPaths, CaseFoldingCoversCyrillic) {
    EXPECT_EQ(foldCase("ПЕСНЯ Ёлка Song ЇҐ"), "песня ёлка song їґ");
    EXPECT_TRUE(equalsIgnoreCase("LINE.IN", "line.in"));
    EXPECT_EQ(asciiLower("ABC Ё"), "abc Ё");
}

}  // namespace
}  // namespace noctiva::base
