/*
 * Converts between the single-byte code page and UTF-8 with a forward table for bytes 0x80 and up
 * and a reverse table built from it at compile time; ASCII passes through both ways. The strict
 * encoder gives up on the first malformed or unmappable character, the lenient one writes '?', and
 * the stored-text pair chooses an encoding by whether the text is UTF-8 or fits the code page.
 */
#include "base/cp1251.hpp"

#include "base/utf8.hpp"

#include <array>
#include <cstdint>

namespace noctiva::base {
namespace {

// Code points of bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Byte of every code point up to U+2122 (the highest in the code page); 0 where none.
constexpr std::size_t kReverseSize = 0x2123;
// Entries equal to U+FFFD are skipped so the replacement character never maps back to a byte;
// table index i becomes byte 0x80 + i.
constexpr std::array<std::uint8_t, kReverseSize> makeReverse() {
    std::array<std::uint8_t, kReverseSize> table{};
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] != 0xFFFD) {
            table[kHighHalf[i]] = static_cast<std::uint8_t>(0x80 + i);
        }
    }
    return table;
}
constexpr std::array<std::uint8_t, kReverseSize> kReverse = makeReverse();

int cp1251ByteOf(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<int>(cp);
    }
    // Zero marks "no byte": every filled entry is at least 0x80, so it can never be a real mapping
    // above ASCII.
    if (cp >= kReverseSize || kReverse[cp] == 0) {
        return -1;
    }
    return kReverse[cp];
}

}  // namespace

std::string cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        appendUtf8(out, b < 0x80 ? b : kHighHalf[b - 0x80]);
    }
    return out;
}

std::optional<std::string> utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(utf8, pos, cp);
        // A length of 0 means the sequence could not be decoded; the whole conversion then fails
        // instead of dropping bytes.
        if (length == 0) {
            return std::nullopt;
        }
        pos += length;
        const int b = cp1251ByteOf(cp);
        if (b < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

std::string utf8ToCp1251OrQuestionMarks(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(utf8, pos, cp);
        const int b = length == 0 ? -1 : cp1251ByteOf(cp);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
        // Each failed decode writes one '?' and moves on one byte, so the loop always advances.
        pos += length == 0 ? 1 : length;
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    char32_t cp = 0;
    while (pos < bytes.size()) {
        const std::size_t length = decodeUtf8(bytes, pos, cp);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

std::string decodeStoredText(std::string_view bytes) {
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<std::uint8_t>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII is identical in both encodings, so it is returned without validation.
    if (ascii || isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return cp1251ToUtf8(bytes);
}

std::string encodeStoredText(std::string_view utf8) {
    if (auto cp = utf8ToCp1251(utf8)) {
        return *cp;
    }
    // Text with a character that has no byte, or invalid UTF-8, is kept as given.
    return std::string(utf8);
}

}  // namespace noctiva::base
