/*
 * Reads and writes the length-prefixed text fields of M3uRecord. fieldText decodes the bytes after
 * the length byte, setFieldText stores a text converted by storedBytes and shortened to fit, and
 * emptyM3uRecord zeroes the whole record.
 */
#include "playlists/m3u_record.hpp"

#include <algorithm>
#include <cstring>

#include "base/cp1251.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::playlists {

std::string fieldText(std::span<const char> field) {
    if (field.empty()) {
        return {};
    }
    // A length byte of 40 in a 31-byte field reads only the 30 bytes after it.
    const std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(field[0]), field.size() - 1);
    return base::decodeStoredText(std::string_view(field.data() + 1, length));
}

void setFieldText(std::span<char> field, std::string_view utf8, std::size_t maxChars) {
    if (field.empty()) {
        return;
    }
    // One length byte counts at most 255, so the 256-byte Path gets 255 bytes of room.
    const std::size_t room = std::min<std::size_t>(field.size() - 1, 255);
    std::string_view text = firstChars(utf8, maxChars);
    std::string stored = storedBytes(text);
    // A UTF-8 text may need more bytes than characters: drop whole characters until it fits.
    std::size_t chars = charCount(text);
    while (stored.size() > room && chars > 0) {
        --chars;
        text = firstChars(text, chars);
        stored = storedBytes(text);
    }
    field[0] = static_cast<char>(static_cast<unsigned char>(stored.size()));
    std::memcpy(field.data() + 1, stored.data(), stored.size());
}

M3uRecord emptyM3uRecord() {
    M3uRecord record;
    std::memset(&record, 0, sizeof record);
    return record;
}

}  // namespace noctiva::playlists
