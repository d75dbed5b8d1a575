// The day's air report as a file: one encoding for the whole day, whatever the titles hold.
#include <gtest/gtest.h>

#include "automation/air_report.hpp"
#include "base/atomic_file.hpp"
#include "base/cp1251.hpp"
#include "support/fixtures.hpp"

namespace noctiva::automation {
namespace {

// An ID3v1 title (Cyrillic, in the code page) and an Ogg title with letters the code page lacks,
// on air the same day: a file with a line in each encoding could be read by no program, so the
// whole file stays CP1251 and the missing letters are "?".
TEST(AirReport, ADayIsOneCodePageAndLettersItLacksAreQuestionMarks) {
    test::TempDir dir;
    const std::string folder = dir.path() + "/";
    const base::LocalTime first{2026, 12, 12, 10, 0, 0, 0, 0};
    const base::LocalTime second{2026, 12, 12, 10, 3, 45, 0, 0};
    const base::LocalTime third{2026, 12, 12, 10, 7, 2, 0, 0};
    ASSERT_EQ(WriteReport(folder, first, "Кино - Группа крови"), "");
    ASSERT_EQ(WriteReport(folder, second, "Zoé - Café ☃"), "");
    ASSERT_EQ(WriteReport(folder, third, "Ёлка — «Прованс» №1"), "");

    std::string bytes;
    ASSERT_TRUE(base::readWholeFile(dir.file("Report/12-12-2026.txt"), bytes));
    EXPECT_EQ(bytes,
              "10:00:00    \xCA\xE8\xED\xEE - \xC3\xF0\xF3\xEF\xEF\xE0 \xEA\xF0\xEE\xE2\xE8\r\n"
              "10:03:45    Zo? - Caf? ?\r\n"
              "10:07:02    \xA8\xEB\xEA\xE0 \x97 \xAB\xCF\xF0\xEE\xE2\xE0\xED\xF1\xBB \xB9"
              "1\r\n");
    // Read back as the program reads its stored texts, every line comes out as written.
    EXPECT_EQ(base::decodeStoredText(bytes),
              "10:00:00    Кино - Группа крови\r\n"
              "10:03:45    Zo? - Caf? ?\r\n"
              "10:07:02    Ёлка — «Прованс» №1\r\n");
}

}  // namespace
}  // namespace noctiva::automation
