#pragma once

#include <string>
#include <string_view>

#include "base/user_messages.hpp"

namespace noctiva::cli {

// What the core would show in a message box goes to standard error, "<prefix><caption>: <text>";
// questions are answered no, since nobody is there to answer.
class ConsoleMessages final : public base::UserMessages {
  public:
    explicit ConsoleMessages(std::string prefix = {}) : prefix_(std::move(prefix)) {}
    void showMessage(std::string_view text, std::string_view caption,
                     base::MessageIcon icon) override;
    bool askYesNo(std::string_view text, std::string_view caption) override;
    int Shown() const { return shown_; }

  private:
    std::string prefix_;
    int shown_ = 0;
};

}  // namespace noctiva::cli
