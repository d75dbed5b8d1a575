#include "automation/air_report.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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
    // Each line is stored CP1251 where it fits, UTF-8 where it does not (a title in another
    // script), so no character is lost; readers take both.
    const std::string line = base::encodeStoredText(ReportLine(when, text));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return "Report: cannot open " + path + ": " + std::strerror(errno);
    }
    // One write call with O_APPEND puts the whole line at the end, even if another program
    // reads or appends to the file at the same time.
    const ssize_t written = ::write(fd, line.data(), line.size());
    const int writeError = errno;
    const int closed = ::close(fd);
    if (written != static_cast<ssize_t>(line.size())) {
        return "Report: cannot write " + path + ": " +
               std::strerror(written < 0 ? writeError : ENOSPC);
    }
    if (closed != 0) {
        return "Report: cannot close " + path + ": " + std::strerror(errno);
    }
    return {};
}

}  // namespace noctiva::automation
