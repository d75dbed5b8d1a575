#pragma once

#include <string>
#include <string_view>

namespace noctiva::base {

enum class MessageIcon { None, Information, Warning, Error, Question };

// What the core asks of whoever shows messages: the GUI answers with message boxes, the CLI
// prints to standard error, tests record. Texts are UTF-8.
class UserMessages {
  public:
    virtual ~UserMessages() = default;
    virtual void showMessage(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
    // A yes/no question; true for yes.
    virtual bool askYesNo(std::string_view text, std::string_view caption) = 0;
};

// The program-wide file-error box. Does nothing and returns true when code is 0; otherwise shows
// "Error: <code>, \r\nFile: <file>\r\nFunc: <place>" with the caption "Player: Error" and returns
// false. `place` names the step of the write that failed.
bool reportError(UserMessages& messages, int code, std::string_view file, std::string_view place);

std::string formatFileError(int code, std::string_view file, std::string_view place);

}  // namespace noctiva::base
