#include "companions/rotagen/text_fold.hpp"

#include <algorithm>

#include "companions/vault/store.hpp"
#include "companions/vault/text_words.hpp"

// The generator's filters fold and cut words exactly as the library's search does, so that a
// rule's "artist=кино" picks what the quick search for "кино" finds.
namespace noctiva::companions::rotagen {

std::string foldCase(std::string_view utf8) {
    return vault::foldText(utf8);
}

std::vector<std::string> foldedWords(std::string_view utf8) {
    return vault::searchWords(utf8);
}

std::string foldedWordText(std::string_view utf8) {
    return vault::indexText(utf8);
}

bool wordTextHasWordStart(std::string_view wordText, std::string_view word) {
    for (std::size_t pos = wordText.find(word); pos != std::string_view::npos;
         pos = wordText.find(word, pos + 1)) {
        if (pos == 0 || wordText[pos - 1] == ' ') {
            return true;
        }
    }
    return false;
}

bool wordsStartWith(const std::vector<std::string>& words, const std::vector<std::string>& wanted) {
    if (wanted.empty()) {
        return false;
    }
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) {
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& have) { return have.starts_with(w); });
    });
}

}  // namespace noctiva::companions::rotagen
