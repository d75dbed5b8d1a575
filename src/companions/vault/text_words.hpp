#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

// The words of a text as search and the index cut them: the text is folded (foldText) and split
// at every character that is not a letter or a digit. Every store cuts with this one function,
// so that they all agree on what a word is.
std::vector<std::string> searchWords(std::string_view utf8);

// The words of a text joined by single blanks: what the word index holds for a field.
std::string indexText(std::string_view utf8);

// Whether a code point counts as a letter or a digit. ASCII letters and digits; beyond ASCII,
// everything but the blanks, punctuation and symbols of the Latin-1, general punctuation, CJK
// punctuation and full-width ranges (the scripts the station's tags use need no finer table).
bool isWordChar(char32_t cp);

// The text as typed without the blanks around it: how years are kept and how year and time
// searches compare.
std::string_view trimmedBlanks(std::string_view text);

// The size and modification time of a regular file now; none for anything else or a file gone.
std::optional<FileStamp> fileStampOf(const std::string& path);

}  // namespace noctiva::companions::vault
