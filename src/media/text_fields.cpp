/*
 * Text helpers for fixed-width tag fields: trimming control bytes and spaces, keeping the valid
 * UTF-8 prefix of a byte string, converting UTF-16LE to UTF-8, cutting UTF-8 on a character
 * boundary, and reading short unsigned decimals.
 */
#include "media/text_fields.hpp"

#include "base/utf8.hpp"

#include <cstdint>

namespace noctiva::media {

std::string_view trimControls(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The bytes are compared as unsigned, so bytes of 0x80 and above are kept and only controls
    // and the space are trimmed.
    while (begin < end && static_cast<std::uint8_t>(text[begin]) <= 0x20) {
        ++begin;
    }
    while (end > begin && static_cast<std::uint8_t>(text[end - 1]) <= 0x20) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string_view validUtf8Prefix(std::string_view bytes) {
    std::size_t pos = 0;
    char32_t cp = 0;
    while (pos < bytes.size()) {
        const std::size_t n = base::decodeUtf8(bytes, pos, cp);
        // A return of 0 from decodeUtf8 ends the prefix, so the result stops before the first
        // sequence it does not accept.
        if (n == 0) {
            break;
        }
        pos += n;
    }
    return bytes.substr(0, pos);
}

std::string utf16leToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    // An odd trailing byte is ignored.
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t u = static_cast<char32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        // A zero unit ends the text, like a terminator.
        if (u == 0) {
            break;
        }
        // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char32_t low = static_cast<char32_t>(bytes[2 * i + 2] | (bytes[2 * i + 3] << 8));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A surrogate left unpaired becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        base::appendUtf8(out, u);
    }
    return out;
}

std::string_view cutUtf8(std::string_view utf8, std::size_t maxBytes) {
    if (utf8.size() <= maxBytes) {
        return utf8;
    }
    std::size_t end = maxBytes;
    // Step back over continuation bytes so the cut falls on a character boundary.
    while (end > 0 && (static_cast<std::uint8_t>(utf8[end]) & 0xC0) == 0x80) {
        --end;
    }
    return utf8.substr(0, end);
}

unsigned numberOrZero(std::string_view text) {
    text = trimControls(text);
    // More than nine digits are refused, so the value always fits in an unsigned (999999999 <
    // 2^32). Empty, overlong or non-digit text gives 0, the same result as "0".
    if (text.empty() || text.size() > 9) {
        return 0;
    }
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

}  // namespace noctiva::media
