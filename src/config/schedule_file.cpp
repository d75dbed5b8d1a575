/*
 * Converts between schedule rows and ".sdl" files of stored lines, three lines to a row. Reading
 * decodes through storedLines and writing goes through writeStoredLines, so both share the stored
 * text format. Write failures are turned into a step name and an error code for reportError.
 */
#include "config/schedule_file.hpp"

#include <cerrno>

#include "config/stored_lines_file.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::config {

std::vector<ScheduleEntry> parseSchedule(std::string_view fileBytes) {
    const std::vector<std::string> lines = storedLines(fileBytes);
    std::vector<ScheduleEntry> rows;
    // One row per started group of three: 7 lines reserve (7 + 2) / 3 = 3 rows.
    rows.reserve((lines.size() + 2) / 3);
    for (std::size_t i = 0; i < lines.size(); i += 3) {
        ScheduleEntry row;
        row.DueDateText = lines[i];
        if (i + 1 < lines.size()) {
            row.DueTimeText = lines[i + 1];
        }
        if (i + 2 < lines.size()) {
            row.PlaylistPath = lines[i + 2];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool LoadSchedule(const std::string& path, std::vector<ScheduleEntry>& rows) {
    std::string bytes;
    if (!playlists::readStoredFile(path, bytes)) {
        return false;
    }
    rows = parseSchedule(bytes);
    return true;
}

bool SaveSchedule(const std::string& path, const std::vector<ScheduleEntry>& rows,
                  base::UserMessages& messages) {
    // An empty path is reported as ENOENT without touching the disk; the function returns whatever
    // reportError returns.
    if (path.empty()) {
        return base::reportError(messages, ENOENT, path, "SaveSchedule:AssignFile");
    }
    std::vector<std::string> lines;
    lines.reserve(rows.size() * 3);
    for (const auto& row : rows) {
        lines.push_back(row.DueDateText);
        lines.push_back(row.DueTimeText);
        lines.push_back(row.PlaylistPath);
    }
    const base::WriteOutcome outcome = writeStoredLines(path, lines);
    if (outcome.ok()) {
        return true;
    }
    // A file left alone or never opened failed at its rewrite; the rest while it was written.
    const bool atRewrite = outcome.failedStep == base::WriteStep::Refuse ||
                           outcome.failedStep == base::WriteStep::Create;
    const char* step = atRewrite ? "SaveSchedule:Rewrite" : "SaveSchedule:CloseFile";
    // A failure that carries no errno value is reported with code -1.
    return base::reportError(messages, outcome.error != 0 ? outcome.error : -1, path, step);
}

}  // namespace noctiva::config
