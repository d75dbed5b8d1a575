#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace noctiva::base {

// Decodes the UTF-8 sequence at `pos` into `cp`; returns its length in bytes, 0 when it is
// malformed or cut short (overlong forms, surrogates and values past U+10FFFF included).
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& cp);

void appendUtf8(std::string& out, char32_t cp);

// Any bytes as UTF-8 text: a byte that does not start a valid sequence becomes U+FFFD, and the
// text goes on after it. Valid text comes back as it is.
std::string withMalformedReplaced(std::string_view bytes);

}  // namespace noctiva::base
