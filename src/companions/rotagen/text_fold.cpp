#include "companions/rotagen/text_fold.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace noctiva::companions::rotagen {

namespace {

char32_t foldChar(char32_t cp) {
    if (cp >= U'A' && cp <= U'Z') {
        return cp + 0x20;
    }
    if (cp >= 0x0410 && cp <= 0x042F) {  // А..Я
        return cp + 0x20;
    }
    if (cp >= 0x0400 && cp <= 0x040F) {  // Ѐ..Џ, Ё among them
        return cp + 0x50;
    }
    return cp;
}

bool isWordChar(char32_t cp) {
    if (cp < 0x80) {
        return (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') ||
               (cp >= U'0' && cp <= U'9');
    }
    // Latin-1 punctuation and the general punctuation block separate words; other letters
    // (accented Latin, Cyrillic, ...) belong to them.
    const bool latin1Punctuation = cp >= 0x00A0 && cp <= 0x00BF;
    const bool generalPunctuation = cp >= 0x2000 && cp <= 0x206F;
    return !latin1Punctuation && !generalPunctuation && cp != 0x00D7 && cp != 0x00F7;
}

// Walks the text code point by code point; a malformed byte stands for itself.
template <typename Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        std::size_t length = base::decodeUtf8(text, pos, cp);
        if (length == 0) {
            cp = static_cast<unsigned char>(text[pos]);
            length = 1;
        }
        visit(cp);
        pos += length;
    }
}

}  // namespace

std::string foldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    forEachCodePoint(utf8, [&](char32_t cp) { base::appendUtf8(out, foldChar(cp)); });
    return out;
}

std::vector<std::string> foldedWords(std::string_view utf8) {
    std::vector<std::string> words;
    std::string word;
    forEachCodePoint(utf8, [&](char32_t cp) {
        if (isWordChar(cp)) {
            base::appendUtf8(word, foldChar(cp));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    });
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

std::string foldedWordText(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    bool pendingBlank = false;
    forEachCodePoint(utf8, [&](char32_t cp) {
        if (!isWordChar(cp)) {
            pendingBlank = !text.empty();
            return;
        }
        if (pendingBlank) {
            text += ' ';
            pendingBlank = false;
        }
        base::appendUtf8(text, foldChar(cp));
    });
    return text;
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
