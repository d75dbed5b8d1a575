#include <string>
#include <string_view>

#include "base/utf8.hpp"
#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {
namespace {

// Upper case to lower case for the Latin and Cyrillic alphabets; everything else as it is.
char32_t lowerLatinCyrillic(char32_t cp) {
    if (cp >= U'A' && cp <= U'Z') {
        return cp + 0x20;
    }
    if (cp < 0xC0) {
        return cp;
    }
    if (cp <= 0xDE) {
        return cp == 0xD7 ? cp : cp + 0x20;  // À..Þ, but not ×
    }
    if (cp >= 0x100 && cp <= 0x17F) {
        if (cp == 0x178) {
            return 0xFF;  // Ÿ
        }
        const bool upperIsOdd = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        if (cp == 0x130 || cp == 0x138 || cp == 0x149 || cp == 0x17F) {
            return cp;  // letters without a simple pair
        }
        return ((cp % 2 == 1) == upperIsOdd) ? cp + 1 : cp;
    }
    if (cp >= 0x400 && cp <= 0x40F) {
        return cp + 0x50;  // Ѐ..Џ, Ё among them
    }
    if (cp >= 0x410 && cp <= 0x42F) {
        return cp + 0x20;  // А..Я
    }
    if ((cp >= 0x460 && cp <= 0x481) || (cp >= 0x48A && cp <= 0x4BF) ||
        (cp >= 0x4D0 && cp <= 0x52F)) {
        return cp % 2 == 0 ? cp + 1 : cp;
    }
    if (cp == 0x4C0) {
        return 0x4CF;
    }
    if (cp >= 0x4C1 && cp <= 0x4CE) {
        return cp % 2 == 1 ? cp + 1 : cp;
    }
    return cp;
}

}  // namespace

std::string foldText(std::string_view utf8) {
    std::string folded;
    folded.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        const std::size_t length = base::decodeUtf8(utf8, pos, cp);
        if (length == 0) {
            folded.push_back(utf8[pos]);  // a malformed byte is kept as it is
            ++pos;
            continue;
        }
        base::appendUtf8(folded, lowerLatinCyrillic(cp));
        pos += length;
    }
    return folded;
}

}  // namespace noctiva::companions::vault
