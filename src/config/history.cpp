/*
 * Keeps a most-recent-first list of paths, at most kMaxEntries long, loaded from and saved to a
 * stored-lines file.
 */
#include "config/history.hpp"

#include <algorithm>

#include "config/stored_lines_file.hpp"

namespace noctiva::config {

bool History::AddToHistory(const std::string& path, const std::string& historyFile,
                           base::UserMessages& messages) {
    // A path already listed is neither moved to the front nor saved again, and false is returned.
    if (std::find(entries_.begin(), entries_.end(), path) != entries_.end()) {
        return false;
    }
    entries_.insert(entries_.begin(), path);
    // The new path goes first, so trimming drops the oldest entries at the end.
    if (entries_.size() > kMaxEntries) {
        entries_.resize(kMaxEntries);
    }
    SaveHistory(historyFile, messages);
    return true;
}

void History::setFromLines(const std::vector<std::string>& lines) {
    // Lines beyond kMaxEntries in the file are dropped, keeping the first ones.
    entries_.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(lines.size(), kMaxEntries)));
}

bool History::LoadHistory(const std::string& historyFile) {
    std::vector<std::string> lines;
    // A file that cannot be read leaves the entries as they were.
    if (!readStoredLines(historyFile, lines)) {
        return false;
    }
    setFromLines(lines);
    return true;
}

bool History::SaveHistory(const std::string& historyFile, base::UserMessages& messages) const {
    const base::WriteOutcome outcome = writeStoredLines(historyFile, entries_);
    if (outcome.ok()) {
        return true;
    }
    // The failure is reported with the write outcome's description, and the result of reportError
    // is returned.
    return base::reportError(messages, -1, historyFile,
                             "History.SaveToFile (" + base::describeWriteFailure(outcome) + ")");
}

}  // namespace noctiva::config
