/*
 * Implements the core's message interface for the console: each message becomes one line on
 * standard error and is counted in shown_, while each yes/no question is printed with a note and
 * answered no.
 */
#include "cli/console_messages.hpp"

#include <cstdio>

namespace noctiva::cli {

void ConsoleMessages::showMessage(std::string_view text, std::string_view caption,
                                  base::MessageIcon) {
    // The views are printed with an explicit length because they need not end in a null character;
    // the icon plays no part in the output.
    std::fprintf(stderr, "%s%.*s: %.*s\n", prefix_.c_str(), static_cast<int>(caption.size()),
                 caption.data(), static_cast<int>(text.size()), text.data());
    ++shown_;
}

bool ConsoleMessages::askYesNo(std::string_view text, std::string_view caption) {
    std::fprintf(stderr, "%s%.*s: %.*s (answered no: the file is left as it is)\n", prefix_.c_str(),
                 static_cast<int>(caption.size()), caption.data(), static_cast<int>(text.size()),
                 text.data());
    return false;
}

}  // namespace noctiva::cli
