#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/user_messages.hpp"

namespace noctiva::test {

// Keeps every message the code under test would show.
class RecordingMessages : public base::UserMessages {
  public:
    void showMessage(std::string_view text, std::string_view caption, base::MessageIcon) override {
        texts.emplace_back(text);
        captions.emplace_back(caption);
    }
    bool askYesNo(std::string_view, std::string_view) override { return false; }
    std::vector<std::string> texts;
    std::vector<std::string> captions;
};

}  // namespace noctiva::test
