#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/user_messages.hpp"

namespace noctiva::config {

// The recently opened playlists, newest first, kept in the profile's ".hst" file one path a line.
class History {
  public:
    static constexpr std::size_t kMaxEntries = 9;

    const std::vector<std::string>& entries() const { return entries_; }

    // A path already held (compared exactly, letter case included) changes nothing and saves
    // nothing. Otherwise it becomes the first entry, the ninth drops off a full list and the
    // history is saved to `historyFile`. True when the history changed.
    bool AddToHistory(const std::string& path, const std::string& historyFile,
                      base::UserMessages& messages);

    // Takes the first 9 lines of the file; a missing file leaves the history as it is and gives
    // false.
    bool LoadHistory(const std::string& historyFile);
    void setFromLines(const std::vector<std::string>& lines);

    // Writes the entries; a failure is shown with code -1 and the place
    // "History.SaveToFile (<reason>)" and leaves the old file as it was.
    bool SaveHistory(const std::string& historyFile, base::UserMessages& messages) const;

  private:
    std::vector<std::string> entries_;
};

}  // namespace noctiva::config
