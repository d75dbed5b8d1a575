#pragma once

#include <string>
#include <vector>

#include "automation/schedule_texts.hpp"

namespace noctiva::app {

// The desktop's short date and long time, as the schedule writes its rows in them.
automation::ScheduleFormats desktopScheduleFormats();

// The message that names the schedule rows (0-based) whose date or time cannot be read.
std::string unreadableRowsText(const std::vector<int>& rows);

}  // namespace noctiva::app
