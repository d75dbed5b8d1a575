#pragma once

#include <string>
#include <string_view>

#include "base/json_string.hpp"

namespace noctiva::cli {

using base::JsonString;

// Any bytes as UTF-8 text for the console: a byte that does not start a valid sequence becomes
// U+FFFD.
std::string ValidUtf8(std::string_view bytes);

}  // namespace noctiva::cli
