#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace noctiva::playlists {

// Helpers shared by the readers and writers of the program's line-based files (playlists,
// schedules, jingle lists, histories, INI files).

// The text of a stored file in UTF-8: a leading UTF-8 byte-order mark (left by some editors) is
// dropped and the rest read as UTF-8; otherwise the CP1251-or-UTF-8 rule of stored texts applies.
std::string decodeStoredFile(std::string_view bytes);

// The whole content of a regular file; false when it cannot be opened or read, or is no regular
// file (a folder, a device).
bool readStoredFile(const std::string& path, std::string& bytes);

// Splits at CR LF, LF or a lone CR. A last line without an ending counts as a line; an ending at
// the very end of the text adds no empty line, so "a\r\n" is one line and "" none.
std::vector<std::string_view> splitStoredLines(std::string_view text);

// Removes blanks and control characters (bytes up to and including ' ') at both ends.
std::string_view trimBlanks(std::string_view text);

// A decimal integer with an optional sign and blanks around it; none when the text is anything
// else or out of the 32-bit range.
std::optional<std::int32_t> parseInt32(std::string_view text);

// The first `maxChars` characters of a UTF-8 text (whole code points).
std::string_view firstChars(std::string_view utf8, std::size_t maxChars);

// Number of code points of a UTF-8 text.
std::size_t charCount(std::string_view utf8);

// The bytes to store for a UTF-8 text: CP1251 where every character fits, else the UTF-8 text
// itself (the same rule and result as base::encodeStoredText, with a fast path for ASCII and
// the Russian alphabet, which make up nearly all stored text).
std::string storedBytes(std::string_view utf8);

// The lines, each ended by CR LF, in the stored encoding (CP1251 where every character fits,
// else UTF-8), ready to be written.
std::string storedLinesText(const std::vector<std::string>& lines);

}  // namespace noctiva::playlists
