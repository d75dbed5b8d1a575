#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/user_messages.hpp"

namespace noctiva::config {

// The nine jingle slots of a ".lst" file: line n is the path of slot n, an empty line an empty
// slot.
using JingleList = std::array<std::string, 9>;

// The slots from a file's bytes; none unless it holds exactly nine lines.
std::optional<JingleList> parseJingleList(std::string_view fileBytes);

// What reading a ".lst" file found, so that the operator can be told why a file was not taken.
struct JingleListRead {
    enum class Status { Ok, Unreadable, WrongLineCount };
    Status status = Status::Unreadable;
    JingleList paths{};         // the nine paths when the status is Ok
    std::size_t lineCount = 0;  // the lines the file holds, when it could be read
};

JingleListRead ReadJingleList(const std::string& path);

// Reads a ".lst" file; none when it is missing, unreadable or not exactly nine lines.
std::optional<JingleList> LoadJingleList(const std::string& path);

// Writes the nine paths, each line ended by CR LF, through a temporary file renamed into place;
// a failure is shown with code -1 and the place "JingleList.SaveToFile (<reason>)" and leaves
// the old file as it was.
bool SaveJingleList(const std::string& path, const JingleList& slots, base::UserMessages& messages);

}  // namespace noctiva::config
