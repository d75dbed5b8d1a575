/*
 * Turns the bytes of the program's line-based files into UTF-8 text, splits and parses that text,
 * and turns lines back into stored bytes. Reading goes through decodeStoredFile, then
 * splitStoredLines, then trimBlanks and parseInt32 on the fields. Writing goes through
 * storedLinesText, which joins the lines and hands them to storedBytes. firstChars and charCount
 * count code points by skipping UTF-8 continuation bytes, so they assume valid UTF-8.
 */
#include "playlists/stored_text.hpp"

#include "base/atomic_file.hpp"
#include "base/cp1251.hpp"

namespace noctiva::playlists {

std::string decodeStoredFile(std::string_view bytes) {
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    // If the mark is present but the rest is not valid UTF-8, the mark stays removed and the
    // remaining bytes take the general rule below.
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
        if (base::isValidUtf8(bytes)) {
            return std::string(bytes);
        }
    }
    return base::decodeStoredText(bytes);
}

std::vector<std::string_view> splitStoredLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        // A CR followed by LF is one ending, so "a\r\nb" gives two lines, while "a\n\rb" gives
        // three, the middle one empty.
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

std::string_view trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::optional<std::int32_t> parseInt32(std::string_view text) {
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Stopping just past 2147483648 keeps the int64 from overflowing on long runs of digits
        // while still letting "-2147483648" through; "2147483648" itself passes here and is
        // refused after the sign is applied below.
        if (value > 2147483648LL) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string_view firstChars(std::string_view utf8, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (isContinuationByte(utf8[i])) {
            continue;
        }
        // Reached on the lead byte of character maxChars+1, so the cut falls just before it; with
        // maxChars 0, any non-empty text gives an empty view.
        if (chars == maxChars) {
            return utf8.substr(0, i);
        }
        ++chars;
    }
    return utf8;
}

std::size_t charCount(std::string_view utf8) {
    std::size_t chars = 0;
    for (char c : utf8) {
        chars += isContinuationByte(c) ? 0 : 1;
    }
    return chars;
}

std::string storedBytes(std::string_view utf8) {
    // No character takes more bytes in the output than in its UTF-8 form, so the input size is
    // enough, and the buffer is cut to used at the end.
    std::string out(utf8.size(), '\0');
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out[used++] = static_cast<char>(b);
            ++i;
            continue;
        }
        if ((b == 0xD0 || b == 0xD1) && i + 1 < utf8.size() && isContinuationByte(utf8[i + 1])) {
            // Example: D0 90 gives (0x10 << 6) | 0x10 = 0x410, which is stored as 0x410 - 0x350 =
            // 0xC0.
            const unsigned cp =
                ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            if (cp >= 0x410 && cp <= 0x44F) {  // А..я are 0xC0..0xFF in CP1251
                out[used++] = static_cast<char>(cp - 0x350);
                i += 2;
                continue;
            }
        }
        // Any other character goes through the full table, one character at a time.
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        const auto one = base::utf8ToCp1251(utf8.substr(i, length));
        if (!one || one->size() != 1) {
            // A single character without a one-byte CP1251 form sends back the whole text
            // unchanged as UTF-8, never a mix of the two.
            return std::string(utf8);
        }
        out[used++] = (*one)[0];
        i += length;
    }
    out.resize(used);
    return out;
}

bool readStoredFile(const std::string& path, std::string& bytes) {
    return base::readWholeFile(path, bytes);
}

std::string storedLinesText(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) {
        size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    // Encoding the joined text at once makes the choice for the whole file: one line that needs
    // UTF-8 makes every line UTF-8.
    return storedBytes(text);
}

}  // namespace noctiva::playlists
