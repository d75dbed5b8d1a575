#pragma once

#include <string>
#include <string_view>

#include "base/clock.hpp"

namespace noctiva::automation {

// The daily air report: "Report/dd-mm-yyyy.txt" in the data folder, one line
// "hh:mm:ss    text" for every entry that goes on air, in CP1251 ("?" for a character the code
// page lacks). The file only grows; a device, a pipe or a link standing in its place is written
// as every file of the program is (base::appendToFile).
std::string ReportFileName(const base::LocalTime& when);
std::string ReportLine(const base::LocalTime& when, std::string_view text);

// Appends the line for `text` at `when`. The "Report" folder is made when missing. Returns an
// empty string on success, else the reason (the caller shows it; a track start never waits for
// or fails because of the report).
std::string WriteReport(const std::string& dataFolder, const base::LocalTime& when,
                        std::string_view text);

}  // namespace noctiva::automation
