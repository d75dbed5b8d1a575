#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "companions/vault/store.hpp"
#include "companions/vault/text_words.hpp"

namespace noctiva::companions::vault {

namespace {

// Lower case for the Latin and Cyrillic letters that tags hold. Other scripts stay as they are.
char32_t foldChar(char32_t cp) {
    if (cp >= U'A' && cp <= U'Z') {
        return cp + 0x20;
    }
    if (cp < 0x80) {
        return cp;
    }
    // Latin-1: À..Þ without the multiplication sign.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
        return cp + 0x20;
    }
    // Latin Extended-A: upper and lower case alternate in pairs, with two runs shifted by one.
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) {
        return cp | 1u;
    }
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
        return (cp & 1u) != 0 ? cp + 1 : cp;
    }
    if (cp == 0x178) {  // Ÿ
        return 0xFF;
    }
    // Cyrillic: Ѐ..Џ, А..Я, then the pairs of the extended letters (Ґ, Ў-like and the rest).
    if (cp >= 0x400 && cp <= 0x40F) {
        return cp + 0x50;
    }
    if (cp >= 0x410 && cp <= 0x42F) {
        return cp + 0x20;
    }
    if ((cp >= 0x460 && cp <= 0x481) || (cp >= 0x48A && cp <= 0x4BF) ||
        (cp >= 0x4D0 && cp <= 0x52F)) {
        return cp | 1u;
    }
    if (cp == 0x4C0) {
        return 0x4CF;
    }
    if (cp >= 0x4C1 && cp <= 0x4CE) {
        return (cp & 1u) != 0 ? cp + 1 : cp;
    }
    // Greek capitals.
    if ((cp >= 0x391 && cp <= 0x3A1) || (cp >= 0x3A3 && cp <= 0x3AB)) {
        return cp + 0x20;
    }
    return cp;
}

// Calls `visit` with each code point of a text after folding; a malformed byte reads as U+FFFD.
template <typename Visit>
void forEachFolded(std::string_view utf8, Visit&& visit) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        std::size_t length = base::decodeUtf8(utf8, pos, cp);
        if (length == 0) {
            cp = 0xFFFD;
            length = 1;
        }
        pos += length;
        visit(foldChar(cp));
    }
}

}  // namespace

bool isWordChar(char32_t cp) {
    if (cp < 0x80) {
        return (cp >= U'0' && cp <= U'9') || (cp >= U'a' && cp <= U'z') ||
               (cp >= U'A' && cp <= U'Z');
    }
    if (cp < 0xC0) {  // Latin-1 blanks, signs and punctuation, but its letters ª µ º.
        return cp == 0xAA || cp == 0xB5 || cp == 0xBA;
    }
    if (cp == 0xD7 || cp == 0xF7 || cp == 0xFFFD) {
        return false;
    }
    if ((cp >= 0x2000 && cp <= 0x2BFF) ||  // blanks, punctuation, arrows, symbols, dashes
        (cp >= 0x3000 && cp <= 0x303F) ||  // CJK blanks and punctuation
        (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF0F) ||
        (cp >= 0xFF1A && cp <= 0xFF20) || cp == 0xFEFF || cp == 0x37E || cp == 0x387 ||
        cp == 0x589 || cp == 0x5BE || cp == 0x5C0 || cp == 0x5C3 || cp == 0x60C || cp == 0x61B ||
        cp == 0x61F || cp == 0x6D4) {
        return false;
    }
    return true;
}

std::string foldText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    forEachFolded(utf8, [&](char32_t cp) { base::appendUtf8(out, cp); });
    return out;
}

std::vector<std::string> searchWords(std::string_view utf8) {
    std::vector<std::string> words;
    std::string word;
    forEachFolded(utf8, [&](char32_t cp) {
        if (isWordChar(cp)) {
            base::appendUtf8(word, cp);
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

std::string indexText(std::string_view utf8) {
    std::string out;
    for (const std::string& word : searchWords(utf8)) {
        if (!out.empty()) {
            out += ' ';
        }
        out += word;
    }
    return out;
}

std::string_view trimmedBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<FileStamp> fileStampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{
        info.st_size,
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

}  // namespace noctiva::companions::vault
