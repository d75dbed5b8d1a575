#pragma once

#include <string>
#include <string_view>

namespace noctiva::base {

// A JSON string literal for UTF-8 text: quotes, backslashes and control characters escaped;
// bytes that are not valid UTF-8 (a file name from an old disk) become U+FFFD, so the output
// stays valid JSON whatever the file system holds.
std::string JsonString(std::string_view text);

}  // namespace noctiva::base
