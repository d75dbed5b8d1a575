#include <sys/stat.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp1251.hpp"
#include "base/utf8.hpp"
#include "companions/vault/store.hpp"
#include "companions/vault/text_words.hpp"

namespace noctiva::companions::vault {

namespace {

// Cyrillic letters keep their marks (й is not и), but ё is written as е as often as not.
bool isCyrillic(UChar32 cp) {
    return cp >= 0x400 && cp <= 0x52F;
}

void appendWithoutMarks(icu::UnicodeString& out, const icu::UnicodeString& parts) {
    for (std::int32_t i = 0; i < parts.length();) {
        const UChar32 cp = parts.char32At(i);
        i += U16_LENGTH(cp);
        if (u_charType(cp) != U_NON_SPACING_MARK) {
            out.append(cp);
        }
    }
}

// What kind of character a folded code point is to the word cutter.
enum class CharKind {
    Letter,     // a letter or digit
    Plain,      // % _ \: part of the word as typed, and a break between its parts
    Joiner,     // an apostrophe or a dot: joins the letters around it ("don't", "T.N.T")
    Separator,  // everything else
};

CharKind kindOf(char32_t cp) {
    if (cp == U'%' || cp == U'_' || cp == U'\\') {
        return CharKind::Plain;
    }
    if (cp == U'\'' || cp == U'.' || cp == 0x2019 || cp == 0x02BC) {
        return CharKind::Joiner;
    }
    return isWordChar(cp) ? CharKind::Letter : CharKind::Separator;
}

// A run of letters, plain characters and joiners, as the operator would read one word.
struct Chunk {
    std::vector<char32_t> cps;
    std::vector<CharKind> kinds;
    bool empty() const { return cps.empty(); }
    void clear() {
        cps.clear();
        kinds.clear();
    }
};

// The chunk as one word: joiners dropped, plain characters kept. Empty when it holds no
// letter and no plain character.
std::string joinedWord(const Chunk& chunk) {
    std::string word;
    for (std::size_t i = 0; i < chunk.cps.size(); ++i) {
        if (chunk.kinds[i] != CharKind::Joiner) {
            base::appendUtf8(word, chunk.cps[i]);
        }
    }
    return word;
}

// Calls `visit` with each chunk of the folded text.
template <typename Visit>
void forEachChunk(std::string_view utf8, Visit&& visit) {
    const std::string folded = foldText(utf8);
    Chunk chunk;
    std::size_t pos = 0;
    while (pos < folded.size()) {
        char32_t cp = 0;
        std::size_t length = base::decodeUtf8(folded, pos, cp);
        if (length == 0) {
            cp = 0xFFFD;
            length = 1;
        }
        pos += length;
        const CharKind kind = kindOf(cp);
        if (kind == CharKind::Separator) {
            if (!chunk.empty()) {
                visit(chunk);
                chunk.clear();
            }
            continue;
        }
        chunk.cps.push_back(cp);
        chunk.kinds.push_back(kind);
    }
    if (!chunk.empty()) {
        visit(chunk);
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
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) {
        std::string out(utf8);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + ('a' - 'A'));
            }
        }
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* composer = icu::Normalizer2::getNFCInstance(status);
    const icu::Normalizer2* decomposer = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status)) {
        throw StoreError(std::string("The text folding tables cannot be loaded: ") +
                         u_errorName(status));
    }
    // A malformed byte reads as U+FFFD. Composing first lets a decomposed ё or й be told by its
    // letter; full case folding makes ß "ss", ς "σ" and İ "i" with a dot that goes with the marks.
    icu::UnicodeString text =
        composer->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                utf8.data(), static_cast<std::int32_t>(utf8.size()))),
                            status);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    icu::UnicodeString folded;
    icu::UnicodeString parts;
    for (std::int32_t i = 0; i < text.length();) {
        const UChar32 cp = text.char32At(i);
        i += U16_LENGTH(cp);
        if (isCyrillic(cp)) {
            folded.append(cp == 0x451 ? UChar32{0x435} : cp);  // ё → е
        } else if (decomposer->getDecomposition(cp, parts)) {
            appendWithoutMarks(folded, parts);  // é → e, ﬁ → fi, ² → 2
        } else if (u_charType(cp) != U_NON_SPACING_MARK) {
            folded.append(cp);
        }
    }
    // A compatibility form may stand for capitals (℡ is "TEL").
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    if (U_FAILURE(status)) {
        throw StoreError(std::string("A text cannot be folded: ") + u_errorName(status));
    }
    std::string out;
    folded.toUTF8String(out);
    return out;
}

std::vector<std::string> searchWords(std::string_view utf8) {
    std::vector<std::string> words;
    forEachChunk(utf8, [&](const Chunk& chunk) {
        std::string word = joinedWord(chunk);
        if (!word.empty()) {
            words.push_back(std::move(word));
        }
    });
    return words;
}

std::vector<std::string> indexWords(std::string_view utf8) {
    std::vector<std::string> words;
    const auto add = [&](std::string word) {
        if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end()) {
            words.push_back(std::move(word));
        }
    };
    forEachChunk(utf8, [&](const Chunk& chunk) {
        add(joinedWord(chunk));
        std::string part;
        for (std::size_t i = 0; i < chunk.cps.size(); ++i) {
            if (chunk.kinds[i] == CharKind::Letter) {
                base::appendUtf8(part, chunk.cps[i]);
            } else {
                add(std::move(part));
                part.clear();
            }
        }
        add(std::move(part));
    });
    return words;
}

std::string indexText(std::string_view utf8) {
    std::string out;
    for (const std::string& word : indexWords(utf8)) {
        if (!out.empty()) {
            out += ' ';
        }
        out += word;
    }
    return out;
}

bool isSearchableQuery(std::string_view text) {
    return text.size() <= kMaxQueryBytes && base::isValidUtf8(text);
}

std::string timeQueryText(std::string_view typed) {
    const std::string_view text = trimmedBlanks(typed);
    const std::size_t colon = text.find(':');
    const std::string_view minutes = text.substr(0, colon);
    const std::string_view seconds =
        colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    const auto digitsOnly = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (minutes.empty() || !digitsOnly(minutes) || !digitsOnly(seconds) || seconds.size() > 2) {
        return std::string(text);
    }
    if (colon == std::string_view::npos) {
        // Bare minutes: a single digit is whole minutes ("1" is 01:xx); "0" or two digits or
        // more are the start of the shown minutes as they are.
        return minutes.size() == 1 && minutes != "0" ? "0" + std::string(minutes)
                                                     : std::string(minutes);
    }
    // Minutes as shown, at least two digits and no more zeros in front; the seconds as typed
    // start the shown seconds ("1:5" is 01:50 to 01:59).
    const std::string_view significant =
        minutes.substr(std::min(minutes.find_first_not_of('0'), minutes.size()));
    std::string out(significant);
    while (out.size() < 2) {
        out.insert(out.begin(), '0');
    }
    out += ':';
    out += seconds;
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
