#include "automation/air_report.hpp"

#include <cstdio>
#include <filesystem>

#include "base/atomic_file.hpp"
#include "base/cp1251.hpp"

namespace noctiva::automation {

std::string ReportFileName(const base::LocalTime& when) {
    char name[32];
    std::snprintf(name, sizeof name, "%.2d-%.2d-%.2d.txt", when.day, when.month, when.year);
    return name;
}

std::string ReportLine(const base::LocalTime& when, std::string_view text) {
    char time[16];
    std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d    ", when.hour, when.minute, when.second);
    return std::string(time) + std::string(text) + "\r\n";
}

std::string WriteReport(const std::string& dataFolder, const base::LocalTime& when,
                        std::string_view text) {
    const std::filesystem::path folder = std::filesystem::path(dataFolder) / "Report";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (folder / ReportFileName(when)).string();
    // The whole day's file is CP1251, the code page every reader of these reports expects: a
    // line in another encoding would make the file unreadable as a whole, so a character the
    // code page lacks (a title in another script) is written as "?".
    const std::string line = base::utf8ToCp1251OrQuestionMarks(ReportLine(when, text));
    const base::WriteOutcome outcome = base::appendToFile(path, line);
    if (!outcome.ok()) {
        return "Report: cannot write " + path + ": " + base::describeWriteFailure(outcome);
    }
    return {};
}

}  // namespace noctiva::automation
