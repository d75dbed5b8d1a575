/*
 * Writes text as a quoted JSON string into an existing buffer, so callers can build a whole JSON
 * array in one string.
 */
#include "companions/vault/pg_json.hpp"

namespace noctiva::companions::vault::pg {

void appendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            constexpr std::string_view kHex = "0123456789abcdef";
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

}  // namespace noctiva::companions::vault::pg
