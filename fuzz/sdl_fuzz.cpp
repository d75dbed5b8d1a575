// The schedule reader on arbitrary bytes: three lines a row, the last row possibly incomplete;
// then the rows' date and time texts read in a few desktops' forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "automation/schedule.hpp"
#include "config/schedule_file.hpp"
#include "config/stored_lines_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto rows = noctiva::config::parseSchedule(bytes);
    const auto lines = noctiva::config::storedLines(bytes);
    if (rows.size() != (lines.size() + 2) / 3) {
        std::abort();
    }
    noctiva::automation::Schedule schedule;
    schedule.Rows = rows;
    for (const auto& formats :
         {noctiva::automation::ScheduleFormats{},
          noctiva::automation::ScheduleFormats::FromDesktop("M/d/yy", "h:mm:ss AP t", "AM", "PM"),
          noctiva::automation::ScheduleFormats::FromDesktop(rows.empty() ? "" : rows[0].DueDateText,
                                                            rows.empty() ? "" : rows[0].DueTimeText,
                                                            "", "")}) {
        schedule.Formats = formats;
        const auto bad = schedule.RebuildDueTimes();
        if (bad.size() > rows.size()) {
            std::abort();
        }
    }
    return 0;
}
