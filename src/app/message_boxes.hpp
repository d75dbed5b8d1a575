#pragma once

#include <string>
#include <string_view>

#include "base/user_messages.hpp"

class QWidget;

namespace noctiva::app {

enum class Answer { Yes, No, Cancel };

// Every message and question the window puts to the operator. The core's messages arrive through
// the UserMessages part; the window's own questions add the three-way answer.
class Boxes : public base::UserMessages {
  public:
    virtual Answer askYesNoCancel(std::string_view text, std::string_view caption) = 0;
};

// Modal message boxes. Texts arrive with CR LF line ends, as the stored formats write them.
class MessageBoxes final : public Boxes {
  public:
    // `owner` may be null (the file-error box has no owner); it is only used to centre the box.
    explicit MessageBoxes(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    void showMessage(std::string_view text, std::string_view caption,
                     base::MessageIcon icon) override;
    bool askYesNo(std::string_view text, std::string_view caption) override;
    Answer askYesNoCancel(std::string_view text, std::string_view caption) override;

  private:
    QWidget* owner_;
};

}  // namespace noctiva::app
