#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace noctiva::media {

// Removes characters with codes up to and including the space from both ends (zero bytes too).
std::string_view trimControls(std::string_view text);

// The longest prefix of `bytes` that is valid UTF-8: decoding stops at the first byte that breaks
// a sequence, as a cut comment field may end in the middle of one.
std::string_view validUtf8Prefix(std::string_view bytes);

// UTF-16LE bytes to UTF-8; an odd last byte is ignored, unpaired surrogates become U+FFFD and the
// text ends at the first zero character.
std::string utf16leToUtf8(std::span<const std::uint8_t> bytes);

// UTF-8 cut to at most `maxBytes` bytes without splitting a character.
std::string_view cutUtf8(std::string_view utf8, std::size_t maxBytes);

// A text that is a decimal number (blanks around it allowed) as its value; 0 for anything else,
// an empty text and numbers too large for a track number included.
unsigned numberOrZero(std::string_view text);

}  // namespace noctiva::media
