#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace noctiva::base {

// Stored files and tags use the Windows Cyrillic code page (1251); the program works in UTF-8.

// Every byte maps to a character; the one unassigned byte (0x98) becomes U+FFFD.
std::string cp1251ToUtf8(std::string_view bytes);

// Empty optional when some character has no CP1251 byte. Invalid UTF-8 also gives none.
std::optional<std::string> utf8ToCp1251(std::string_view utf8);

// For a file that must stay in the code page whatever it holds: a character with no CP1251 byte
// becomes "?" (one per character), as does a byte that is no valid UTF-8.
std::string utf8ToCp1251OrQuestionMarks(std::string_view utf8);

bool isValidUtf8(std::string_view bytes);

// Reading a stored text: valid UTF-8 that holds non-ASCII bytes is taken as UTF-8 (a file written
// with characters outside CP1251); anything else is CP1251.
std::string decodeStoredText(std::string_view bytes);

// Writing a stored text: CP1251 wherever every character fits, UTF-8 otherwise, so no character
// is lost. Whole-file writers should call this on the whole text, so a file is one encoding.
std::string encodeStoredText(std::string_view utf8);

}  // namespace noctiva::base
