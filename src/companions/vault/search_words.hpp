#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace noctiva::companions::vault {

// The words search matches: the folded text split at every character that is not a letter or a
// digit, in order, empty pieces dropped.
std::vector<std::string> searchWords(std::string_view utf8);

// The text as typed without the blanks around it (Year and Time compare it as it stands).
std::string_view trimBlanks(std::string_view text);

}  // namespace noctiva::companions::vault
