#include "config/notes_file.hpp"

#include <gtest/gtest.h>
#include <filesystem>

#include "base/atomic_file.hpp"
#include "support/fixtures.hpp"

namespace noctiva::config {
namespace {

TEST(NotesFile, NamedAfterTheWholePath) {
    const struct {
        const char* audio;
        const char* notes;
    } cases[] = {
        {"/home/efir/music/song.mp3", "/data/Txt/_home_efir_music_song.txt"},
        {"/home/efir/rock/song.mp3", "/data/Txt/_home_efir_rock_song.txt"},
        {"C:\\MUSIC\\SONG~1.MP3", "/data/Txt/C__MUSIC_SONG~1.txt"},
        {"/media/диск/Кино - Группа крови.ogg", "/data/Txt/_media_диск_Кино - Группа крови.txt"},
        {"/music/no extension", "/data/Txt/_music_no extension.txt"},
        {"line.in", "/data/Txt/line.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotesFilePath("/data/", c.audio), c.notes) << c.audio;
    }
}

TEST(NotesFile, LongNamesAreCutAndStayDistinct) {
    const std::string folder = "/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/";
    const std::string a = NotesFilePath("/d/", folder + std::string(60, 'c') + "-1.mp3");
    const std::string b = NotesFilePath("/d/", folder + std::string(60, 'c') + "-2.mp3");
    const std::string name = a.substr(std::string("/d/Txt/").size());
    EXPECT_EQ(name.size(), 255u);
    EXPECT_EQ(name.substr(name.size() - 4), ".txt");
    EXPECT_NE(a, b);
    // The same name on every run and build, so the notes are found again.
    EXPECT_EQ(a, NotesFilePath("/d/", folder + std::string(60, 'c') + "-1.mp3"));

    // Cut on a character boundary: no half of a two-byte letter is left.
    std::string letters;
    for (int i = 0; i < 150; ++i) {
        letters += "ж";
    }
    const std::string cyrillic = NotesFilePath("/d/", "/xy" + letters + ".mp3");
    const std::string cut = cyrillic.substr(std::string("/d/Txt/").size());
    EXPECT_LE(cut.size(), 255u);
    // "_xy", whole letters of two bytes each, "_" and 16 hex digits, ".txt".
    const std::size_t kept = cut.size() - 21;
    EXPECT_EQ((kept - 3) % 2, 0u) << kept;
    EXPECT_EQ(cut.substr(0, kept), "_xy" + letters.substr(0, kept - 3));
}

TEST(NotesFile, SaveMakesTheFolderAndEmptyNotesRemoveTheFile) {
    test::TempDir dir;
    const std::string path = dir.file("data/Txt/_a_song.txt");
    // Neither "data" nor "Txt" exists yet.
    ASSERT_TRUE(SaveNotes(path, {"Анонс", "", "в 10:00"}).ok());
    std::string bytes;
    ASSERT_TRUE(base::readWholeFile(path, bytes));
    EXPECT_EQ(bytes, "\xC0\xED\xEE\xED\xF1\r\n\r\n\xE2 10:00\r\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadNotes(path, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"Анонс", "", "в 10:00"}));

    // Only the notes file is left in the folder: the write went through a temporary file.
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(dir.file("data/Txt"))) {
        ++files;
    }
    EXPECT_EQ(files, 1);

    ASSERT_TRUE(SaveNotes(path, {}).ok());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(SaveNotes(path, {}).ok()) << "removing notes that are not there is no failure";
    EXPECT_FALSE(ReadNotes(path, lines));
    EXPECT_TRUE(lines.empty());
}

TEST(NotesFile, AFailedSaveNamesItsStep) {
    test::TempDir dir;
    // "Txt" is taken by a file: the folder cannot be made.
    ASSERT_TRUE(base::writeFileAtomically(dir.file("Txt"), "not a folder").ok());
    const base::WriteOutcome outcome = SaveNotes(dir.file("Txt/_a.txt"), {"new"});
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.failedStep, base::WriteStep::Create);
    EXPECT_NE(outcome.error, 0);
    std::string bytes;
    ASSERT_TRUE(base::readWholeFile(dir.file("Txt"), bytes));
    EXPECT_EQ(bytes, "not a folder");
}

}  // namespace
}  // namespace noctiva::config
