#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace noctiva::playlists {

// One playlist entry as the M3U reader fills it. The same 424 bytes travel in the area shared
// with the music database, so this is a fixed byte layout: each text field is one length byte
// followed by up to (size - 1) bytes of text in the stored encoding (CP1251 where every
// character fits, UTF-8 otherwise); bytes after the text are undefined. DurationMs is a
// little-endian int32.
struct M3uRecord {
    char Title[31];
    char Artist[31];
    char Album[31];
    char Year[5];
    char TextField5[31];
    char TextField6[31];
    char Path[256];
    std::int32_t DurationMs;
    std::uint8_t Reserved[4];
};

static_assert(std::endian::native == std::endian::little,
              "M3uRecord is stored and shared as a little-endian byte image");
static_assert(sizeof(M3uRecord) == 424);
static_assert(offsetof(M3uRecord, Title) == 0);
static_assert(offsetof(M3uRecord, Artist) == 31);
static_assert(offsetof(M3uRecord, Album) == 62);
static_assert(offsetof(M3uRecord, Year) == 93);
static_assert(offsetof(M3uRecord, TextField5) == 98);
static_assert(offsetof(M3uRecord, TextField6) == 129);
static_assert(offsetof(M3uRecord, Path) == 160);
static_assert(offsetof(M3uRecord, DurationMs) == 416);
static_assert(offsetof(M3uRecord, Reserved) == 420);

// The UTF-8 text of a length-prefixed field. A length byte beyond the field is cut to it.
std::string fieldText(std::span<const char> field);

// Stores a UTF-8 text into a length-prefixed field: at most `maxChars` characters, and fewer
// when their stored bytes would not fit (a text written as UTF-8 takes more bytes a character).
void setFieldText(std::span<char> field, std::string_view utf8, std::size_t maxChars);

// A record with every text empty and the duration 0.
M3uRecord emptyM3uRecord();

}  // namespace noctiva::playlists
