#include "base/cp1251.hpp"

#include <gtest/gtest.h>

#include "base/utf8.hpp"

namespace noctiva::base {
namespace {

TEST(Cp1251, EveryByteRoundTripsExceptTheUnassignedOne) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string utf8 = cp1251ToUtf8(one);
        if (b == 0x98) {
            EXPECT_EQ(utf8, "\xEF\xBF\xBD");
            EXPECT_FALSE(utf8ToCp1251(utf8).has_value());
            continue;
        }
        const auto back = utf8ToCp1251(utf8);
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, one) << b;
    }
}

TEST(Cp1251, KnownLetters) {
    EXPECT_EQ(cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    EXPECT_EQ(cp1251ToUtf8("\xA8\xB8\xB9"), "Ёё№");
    EXPECT_EQ(*utf8ToCp1251("Треков: 5"), "\xD2\xF0\xE5\xEA\xEE\xE2: 5");
}

TEST(Cp1251, TextOutsideTheCodePageIsStoredAsUtf8) {
    const std::string greek = "/music/Ελλάδα.mp3";
    EXPECT_FALSE(utf8ToCp1251(greek).has_value());
    EXPECT_EQ(encodeStoredText(greek), greek);
    EXPECT_EQ(decodeStoredText(encodeStoredText(greek)), greek);

    const std::string russian = "/music/Песня.mp3";
    EXPECT_NE(encodeStoredText(russian), russian);  // stored as CP1251
    EXPECT_EQ(decodeStoredText(encodeStoredText(russian)), russian);
}

// For a file that must stay in the code page: one "?" for each character it lacks (a letter,
// a sign outside the Basic Multilingual Plane) and for each byte that is no UTF-8.
TEST(Cp1251, CharactersTheCodePageLacksBecomeOneQuestionMarkEach) {
    EXPECT_EQ(utf8ToCp1251OrQuestionMarks("Ёж é ☃ 😀 №"), "\xA8\xE6 ? ? ? \xB9");
    EXPECT_EQ(utf8ToCp1251OrQuestionMarks("a\xFF\xC3"
                                          "b"),
              "a??b");
    EXPECT_EQ(utf8ToCp1251OrQuestionMarks(""), "");
}

TEST(Cp1251, MalformedUtf8IsReadAsCp1251) {
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));      // cut short
    EXPECT_EQ(decodeStoredText("\xC0\xAF"), "АЇ");
    EXPECT_FALSE(utf8ToCp1251("\xE2\x82").has_value());
}

// Console and server text: each malformed byte becomes U+FFFD and the text goes on after it.
TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    const struct {
        std::string_view bytes;
        std::string_view text;
    } cases[] = {
        {"Кино", "Кино"},
        {"a\xFFz", "a\uFFFDz"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong: both bytes
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"x\xE2\x82", "x\uFFFD\uFFFD"},                    // cut short at the end
        {"\xCA\xE8\xED\xEE", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // a CP1251 word
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withMalformedReplaced(c.bytes), c.text) << c.bytes;
    }
}

}  // namespace
}  // namespace noctiva::base
