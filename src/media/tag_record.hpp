#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace noctiva::media {

// Copies min(length of `text`, width) bytes to `dest`; the rest of `dest` stays as it was (callers
// pass a cleared record).
void CopyToField(std::string_view text, char* dest, std::size_t width);

// The 158-byte record shaped like an ID3v1 tag that carries tag text between the readers, the
// lists and the tag editor. Bytes 0..126 are those of an ID3v1 block at the same offsets; the
// genre is a length-prefixed name in place of the index. Character fields hold stored bytes
// (CP1251, or UTF-8 where a text does not fit CP1251), zero-padded, not terminated.
struct TagRecord {
    static constexpr std::size_t kTextWidth = 30;
    static constexpr std::size_t kYearWidth = 4;

    char marker[3] = {};
    char title[kTextWidth] = {};
    char artist[kTextWidth] = {};
    char album[kTextWidth] = {};
    char year[kYearWidth] = {};
    char comment[kTextWidth] = {};
    std::uint8_t genreLength = 0;
    char genre[kTextWidth] = {};

    void clear() { *this = TagRecord{}; }
    bool hasTagMarker() const { return std::string_view(marker, 3) == "TAG"; }
    void setMarker(std::string_view three);

    // A field as its consumers read it: the whole width, characters up to the space trimmed from
    // both ends, shown up to a remaining zero byte, decoded to UTF-8.
    std::string titleText() const { return fieldText(title, kTextWidth); }
    std::string artistText() const { return fieldText(artist, kTextWidth); }
    std::string albumText() const { return fieldText(album, kTextWidth); }
    std::string yearText() const { return fieldText(year, kYearWidth); }
    std::string commentText() const { return fieldText(comment, kTextWidth); }
    std::string genreText() const;

    // Stores UTF-8 text in a field: encoded as stored texts are, cut to the width on a character
    // boundary. Returns false when the text had to be cut.
    static bool setField(char* field, std::size_t width, std::string_view utf8);
    bool setGenreName(std::string_view utf8);

    static std::string fieldText(const char* field, std::size_t width);
};

static_assert(sizeof(TagRecord) == 158, "TagRecord is the 158-byte record");

}  // namespace noctiva::media
