#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "playlists/playlist_entry.hpp"

namespace noctiva::playlists {

// A row as the lists store it: the entry and an id that stays with the row while it moves,
// is refreshed or comes back through undo. Rows are immutable once stored, so the list, its
// undo snapshots and the clipboard share them instead of copying; a change replaces the row.
struct StoredRow {
    PlaylistEntry entry;
    std::uint64_t id = 0;
};
using RowRef = std::shared_ptr<const StoredRow>;

// The rows last cut or copied. One clipboard serves every list of the program, so rows cut in
// Slave can be pasted into Master; the program creates it once and hands it to each list.
class RowClipboard {
  public:
    bool empty() const { return rows_.empty(); }
    std::size_t size() const { return rows_.size(); }
    const std::vector<RowRef>& rows() const { return rows_; }
    void replace(std::vector<RowRef> rows) { rows_ = std::move(rows); }
    void clear() { rows_.clear(); }

  private:
    std::vector<RowRef> rows_;
};

}  // namespace noctiva::playlists
