/*
 * Formats an error code, file name and place into a CRLF-separated message and shows it through
 * the given sink only when the code is non-zero.
 */
#include "base/user_messages.hpp"

namespace noctiva::base {

std::string formatFileError(int code, std::string_view file, std::string_view place) {
    std::string text = "Error: " + std::to_string(code) + ", \r\nFile: ";
    text.append(file);
    text += "\r\nFunc: ";
    text.append(place);
    return text;
}

bool reportError(UserMessages& messages, int code, std::string_view file, std::string_view place) {
    if (code == 0) {
        return true;
    }
    messages.showMessage(formatFileError(code, file, place), "Player: Error", MessageIcon::Error);
    return false;
}

}  // namespace noctiva::base
