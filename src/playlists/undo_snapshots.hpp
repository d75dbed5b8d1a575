#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "playlists/row_clipboard.hpp"

namespace noctiva::playlists {

// The last ten states of a list's rows, newest last. A snapshot holds shared references to the
// rows, not copies: rows are immutable, so ten snapshots of a list cost ten arrays of pointers,
// and a row that never changed is stored once however many snapshots hold it.
class UndoSnapshots {
  public:
    static constexpr std::size_t kMaxSnapshots = 10;

    // Stores the rows as the newest snapshot; with ten held, the oldest is dropped.
    void push(std::vector<RowRef> rows);
    // The newest snapshot, removed from the store; none when the store is empty.
    std::optional<std::vector<RowRef>> pop();

    std::size_t count() const { return snapshots_.size(); }
    bool canUndo() const { return !snapshots_.empty(); }
    void clear() { snapshots_.clear(); }

    // For memory accounting: the stored references of every snapshot.
    const std::deque<std::vector<RowRef>>& snapshots() const { return snapshots_; }

  private:
    std::deque<std::vector<RowRef>> snapshots_;
};

}  // namespace noctiva::playlists
