/*
 * Keeps a bounded stack of row arrays: push drops the oldest when ten are held, and pop hands back
 * the newest, so undo walks back one state at a time.
 */
#include "playlists/undo_snapshots.hpp"

namespace noctiva::playlists {

void UndoSnapshots::push(std::vector<RowRef> rows) {
    if (snapshots_.size() == kMaxSnapshots) {
        snapshots_.pop_front();
    }
    snapshots_.push_back(std::move(rows));
}

std::optional<std::vector<RowRef>> UndoSnapshots::pop() {
    if (snapshots_.empty()) {
        return std::nullopt;
    }
    std::vector<RowRef> rows = std::move(snapshots_.back());
    snapshots_.pop_back();
    return rows;
}

}  // namespace noctiva::playlists
