#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace noctiva::companions::rotagen {

// Lower case for Latin and Cyrillic letters (Ё included), as the library's search folds them.
std::string foldCase(std::string_view utf8);

// The folded words of a text: runs of letters and digits, split at everything else.
std::vector<std::string> foldedWords(std::string_view utf8);

// The folded words joined by single blanks: "AC/DC — Back" gives "ac dc back". Matching on one
// such text costs one string per field where a list of words costs one per word.
std::string foldedWordText(std::string_view utf8);

// True when `word` starts some word of a foldedWordText.
bool wordTextHasWordStart(std::string_view wordText, std::string_view word);

// True when every word of `wanted` is the start of some word of `words` (so "ки" finds "Кино").
// An empty `wanted` matches nothing.
bool wordsStartWith(const std::vector<std::string>& words, const std::vector<std::string>& wanted);

}  // namespace noctiva::companions::rotagen
