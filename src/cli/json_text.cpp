/*
 * Turns arbitrary bytes into valid UTF-8 for the console by copying each well-formed sequence and
 * replacing each byte that starts none with U+FFFD.
 */
#include "cli/json_text.hpp"

#include <cstdio>

#include "base/utf8.hpp"

namespace noctiva::cli {

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const std::size_t n = base::decodeUtf8(bytes, i, cp);
        // A failed decode advances one byte only, so each bad byte gets its own replacement: "a",
        // a bad byte, "b" become a, U+FFFD, b.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace noctiva::cli
