#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace noctiva::media {

inline constexpr int kGenreCount = 148;
// Genre byte values with a meaning beyond an index.
inline constexpr int kGenreNone = 255;  // the tag names no genre
inline constexpr int kGenreKeep = 254;  // the writer keeps the stored genre byte

// The ID3v1 genre list with the later extensions, indexed 0..147, spelled as tags in the field
// carry them (rows 136, 140 and 141 included as they were shipped).
extern const std::array<std::string_view, kGenreCount> GenreNames;

// Index of a genre name, letter case ignored.
std::optional<int> genreIndexOf(std::string_view name);

}  // namespace noctiva::media
