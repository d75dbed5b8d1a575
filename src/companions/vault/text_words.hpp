#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

// The words of a typed search text: the text is folded (foldText) and cut at every character
// that is not a letter or a digit, except that an apostrophe or a dot between letters joins
// them ("don't" is "dont", "T.N.T." is "tnt") and %, _ and \ are plain characters of the word.
// Every store cuts the query with this one function, so that they all agree on what a word is.
std::vector<std::string> searchWords(std::string_view utf8);

// The words a field is found by: each word as searchWords cuts it, and also its parts between
// apostrophes, dots, %, _ and \ ("o'brien", "o" and "brien"), each once, in order.
std::vector<std::string> indexWords(std::string_view utf8);

// indexWords joined by single blanks: what the word index holds for a field.
std::string indexText(std::string_view utf8);

// Longer queries than this are nobody's typing and find nothing, in every store alike.
inline constexpr std::size_t kMaxQueryBytes = 1024;

// Whether a query can be answered at all: not too long and valid UTF-8 (a store may keep only
// UTF-8, so malformed bytes find nothing anywhere).
bool isSearchableQuery(std::string_view text);

// The time search's text as the player shows durations: "0:01" and "00:01" alike start
// "00:01", "1:5" starts "01:5", a bare single digit "1" starts "01". Anything else is the text
// as typed, trimmed.
std::string timeQueryText(std::string_view typed);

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
