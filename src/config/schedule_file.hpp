#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/user_messages.hpp"

namespace noctiva::config {

// One row of the schedule: when a playlist is due. The date and time are kept as the texts the
// schedule list shows.
struct ScheduleEntry {
    std::string DueDateText;
    std::string DueTimeText;
    std::string PlaylistPath;
};

// Rows from the bytes of a ".sdl" file: three lines a row, in order date, time, playlist; a last,
// incomplete group gives empty texts for what is missing.
std::vector<ScheduleEntry> parseSchedule(std::string_view fileBytes);

// Reads a ".sdl" file; false when it does not exist or cannot be read (rows left untouched).
bool LoadSchedule(const std::string& path, std::vector<ScheduleEntry>& rows);

// Writes the rows, three lines each, through a temporary file renamed into place. A failure is
// shown with reportError and the step "SaveSchedule:Rewrite" (the file cannot be created) or
// "SaveSchedule:CloseFile" (writing or putting it in place failed); the old file stays.
bool SaveSchedule(const std::string& path, const std::vector<ScheduleEntry>& rows,
                  base::UserMessages& messages);

}  // namespace noctiva::config
