/*
 * Converts ".lst" files to and from nine-slot arrays, splitting lines with storedLines and writing
 * them with writeStoredLines. ReadJingleList is the reader that also reports why a file was
 * refused; LoadJingleList narrows its result to an optional, and parseJingleList applies the same
 * nine-line check to bytes already in memory.
 */
#include "config/jingle_list_file.hpp"

#include <algorithm>
#include <vector>

#include "base/atomic_file.hpp"
#include "config/stored_lines_file.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::config {

std::optional<JingleList> parseJingleList(std::string_view fileBytes) {
    const std::vector<std::string> lines = storedLines(fileBytes);
    JingleList slots;
    if (lines.size() != slots.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i] = lines[i];
    }
    return slots;
}

JingleListRead ReadJingleList(const std::string& path) {
    JingleListRead read;
    std::string bytes;
    if (!playlists::readStoredFile(path, bytes)) {
        // The default status is Unreadable with a line count of 0, which is what the caller sees
        // here.
        return read;
    }
    const std::vector<std::string> lines = storedLines(bytes);
    read.lineCount = lines.size();
    // A file of 8 or 10 lines gives WrongLineCount with lineCount 8 or 10, so the operator can be
    // told the count; the paths stay empty.
    if (lines.size() != read.paths.size()) {
        read.status = JingleListRead::Status::WrongLineCount;
        return read;
    }
    std::copy(lines.begin(), lines.end(), read.paths.begin());
    read.status = JingleListRead::Status::Ok;
    return read;
}

std::optional<JingleList> LoadJingleList(const std::string& path) {
    JingleListRead read = ReadJingleList(path);
    if (read.status != JingleListRead::Status::Ok) {
        return std::nullopt;
    }
    return std::move(read.paths);
}

bool SaveJingleList(const std::string& path, const JingleList& slots,
                    base::UserMessages& messages) {
    // The nine slots are always written, empty ones as empty lines, so a saved list reads back
    // with exactly nine lines.
    const base::WriteOutcome outcome =
        writeStoredLines(path, std::vector<std::string>(slots.begin(), slots.end()));
    if (outcome.ok()) {
        return true;
    }
    return base::reportError(messages, -1, path,
                             "JingleList.SaveToFile (" + base::describeWriteFailure(outcome) + ")");
}

}  // namespace noctiva::config
