/*
 * Checks the low-level text helpers used by playlists. storedBytes must give the same bytes as
 * base::encodeStoredText. splitStoredLines cuts text at CR, LF and CRLF, and parseInt32 reads a
 * whole 32-bit integer or nothing.
 */
#include "playlists/stored_text.hpp"

#include <gtest/gtest.h>

#include "base/cp1251.hpp"

namespace noctiva::playlists {
namespace {

TEST(StoredText, FastEncodingGivesTheSameBytesAsTheFullTable) {
    // Besides plain and Cyrillic text, the list holds truncated, stray and invalid UTF-8 bytes, so
    // both encoders must agree on malformed input too.
    const std::string texts[] = {
        "",
        "ASCII only\r\n",
        "Кино - Группа крови",
        "Ёлка ё №5 «кавычки» €",
        "Łódź",
        "Кино Łódź",
        "\xD0",
        "\xD0\x41",
        "\x80 lone",
        "\xE2\x82",
        "\xF0\x9F\x8E\xB5",
        "яЯаА",
        "\xC3\xA9",
        "тест\xFF\xFE",
    };
    for (const auto& text : texts) {
        EXPECT_EQ(storedBytes(text), base::encodeStoredText(text)) << text;
    }
}

TEST(StoredText, LinesSplitAtEveryLineEnd) {
    // A final line end adds no empty line. "\n\r" is two ends, and "\r\r\n" is a CR followed by a
    // CRLF; each leaves an empty line between.
    const std::pair<std::string, std::vector<std::string_view>> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(splitStoredLines(text), lines) << text;
    }
}

TEST(StoredText, Integers) {
    // Spaces around the number are allowed but not inside it, and one past INT32_MAX fails instead
    // of wrapping.
    EXPECT_EQ(parseInt32(" 185 "), 185);
    EXPECT_EQ(parseInt32("-2147483648"), INT32_MIN);
    EXPECT_EQ(parseInt32("2147483647"), INT32_MAX);
    EXPECT_EQ(parseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(parseInt32("99999999999999999999"), std::nullopt);
    EXPECT_EQ(parseInt32("1 2"), std::nullopt);
    EXPECT_EQ(parseInt32("-"), std::nullopt);
    EXPECT_EQ(parseInt32(""), std::nullopt);
}

}  // namespace
}  // namespace noctiva::playlists
