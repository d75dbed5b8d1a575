#include "media/tag_record.hpp"

#include <algorithm>
#include <cstring>

#include "base/cp1251.hpp"
#include "media/text_fields.hpp"

namespace noctiva::media {

void CopyToField(std::string_view text, char* dest, std::size_t width) {
    std::memcpy(dest, text.data(), std::min(text.size(), width));
}

void TagRecord::setMarker(std::string_view three) {
    std::memset(marker, 0, sizeof marker);
    CopyToField(three, marker, sizeof marker);
}

std::string TagRecord::fieldText(const char* field, std::size_t width) {
    std::string_view text = trimControls(std::string_view(field, width));
    // What follows a zero byte inside the field is never shown.
    text = trimControls(text.substr(0, text.find('\0')));
    return base::decodeStoredText(text);
}

std::string TagRecord::genreText() const {
    const std::size_t length = std::min<std::size_t>(genreLength, kTextWidth);
    return fieldText(genre, length);
}

namespace {

// The stored bytes of a UTF-8 text cut to `width`: CP1251 cuts at any byte, UTF-8 (a text that
// does not fit CP1251) on a character boundary.
std::string storedCut(std::string_view utf8, std::size_t width, bool& whole) {
    std::string stored;
    if (auto cp = base::utf8ToCp1251(utf8)) {
        stored = std::move(*cp);
        whole = stored.size() <= width;
        stored.resize(std::min(stored.size(), width));
    } else {
        const std::string_view cut = cutUtf8(utf8, width);
        whole = cut.size() == utf8.size();
        stored = cut;
    }
    return stored;
}

}  // namespace

bool TagRecord::setField(char* field, std::size_t width, std::string_view utf8) {
    bool whole = true;
    const std::string stored = storedCut(utf8, width, whole);
    std::memset(field, 0, width);
    CopyToField(stored, field, width);
    return whole;
}

bool TagRecord::setGenreName(std::string_view utf8) {
    bool whole = true;
    const std::string stored = storedCut(utf8, kTextWidth, whole);
    std::memset(genre, 0, sizeof genre);
    CopyToField(stored, genre, kTextWidth);
    genreLength = static_cast<std::uint8_t>(stored.size());
    return whole;
}

}  // namespace noctiva::media
