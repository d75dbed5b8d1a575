/*
 * Splits search text into words of letters and digits after `foldText`, and trims ASCII blanks.
 * `CharacterClasses` opens the "C.UTF-8" locale once, through a function-local static, and falls
 * back to fixed code point ranges when that locale cannot be opened.
 */
#include "companions/vault/search_words.hpp"

#include <clocale>
#include <cwctype>

#include "base/utf8.hpp"
#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {
namespace {

// Unicode's letter and digit classes, as the C library's UTF-8 locale knows them; without that
// locale, the Latin, Greek and Cyrillic letters and everything from the CJK blocks on.
class CharacterClasses {
  public:
    // `newlocale` returns a zero handle on failure; the fixed ranges are then used.
    CharacterClasses() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {}
    ~CharacterClasses() {
        if (locale_ != locale_t{}) {
            freelocale(locale_);
        }
    }
    CharacterClasses(const CharacterClasses&) = delete;
    CharacterClasses& operator=(const CharacterClasses&) = delete;

    [[nodiscard]] bool isLetterOrDigit(char32_t cp) const {
        // ASCII is decided without the locale, so plain ASCII words split the same everywhere.
        if (cp < 0x80) {
            return (cp >= U'0' && cp <= U'9') || (cp >= U'a' && cp <= U'z') ||
                   (cp >= U'A' && cp <= U'Z');
        }
        if (locale_ != locale_t{}) {
            return iswalnum_l(static_cast<wint_t>(cp), locale_) != 0;
        }
        return (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) ||
               (cp >= 0x370 && cp <= 0x52F) || cp >= 0x3040;
    }

  private:
    locale_t locale_;
};

const CharacterClasses& characterClasses() {
    // Built on first use, with initialisation made thread-safe by the language, and freed at exit.
    static const CharacterClasses classes;
    return classes;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::vector<std::string> searchWords(std::string_view utf8) {
    const std::string folded = foldText(utf8);
    const CharacterClasses& classes = characterClasses();
    std::vector<std::string> words;
    std::string word;
    std::size_t pos = 0;
    while (pos < folded.size()) {
        char32_t cp = 0;
        // A length of 0 marks a malformed byte; the scan then steps one byte.
        std::size_t length = base::decodeUtf8(folded, pos, cp);
        // A malformed byte separates words, as any other non-letter does.
        const bool inWord = length != 0 && classes.isLetterOrDigit(cp);
        if (length == 0) {
            length = 1;
        }
        // Example: "ab-cd" gives "ab" and "cd", since the hyphen ends one word and the next letter
        // starts another.
        if (inWord) {
            word.append(folded, pos, length);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
        pos += length;
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// Only space, tab, CR and LF are trimmed. An all-blank text gives an empty view, which points into
// the caller's text.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace noctiva::companions::vault
