#include "ui/playlist_set_drop_target.hpp"

#include "ui/ws_list_view.hpp"

namespace noctiva::ui {

PlaylistSetDropTarget::PlaylistSetDropTarget(playlists::PlaylistSet& lists,
                                             playlists::AddDirProgress& progress,
                                             std::atomic<bool>& cancel)
    : lists_(lists), progress_(progress), cancel_(cancel) {}

bool PlaylistSetDropTarget::acceptsDrops(const TWsListView& view) const {
    return !busy_ && view.playlist() == &lists_.currentList();
}

void PlaylistSetDropTarget::dropPaths(TWsListView& view, const std::vector<std::string>& paths,
                                      int targetRow) {
    if (!acceptsDrops(view)) {
        return;
    }
    busy_ = true;
    // An Esc from an earlier add must not stop this one.
    cancel_.store(false);
    playlists::Playlist& list = lists_.currentList();
    // Several items keep the order they were dropped in: each goes in after the one before.
    int row = list.validIndex(targetRow) ? targetRow : -1;
    for (const std::string& path : paths) {
        const std::size_t added = lists_.dropFromExplorer(path, row, cancel_, progress_);
        if (row >= 0) {
            row += static_cast<int>(added);
        }
        if (cancel_.load()) {
            break;  // Esc stops the whole drop, not only the folder being added
        }
    }
    busy_ = false;
}

void PlaylistSetDropTarget::dropRows(TWsListView& view,
                                     const std::vector<playlists::PlaylistEntry>& rows,
                                     int targetRow, TWsListView* source) {
    if (!acceptsDrops(view) || rows.empty()) {
        return;
    }
    if (source != nullptr && source == findResults_) {
        std::vector<playlists::FoundTrack> tracks;
        tracks.reserve(rows.size());
        for (const playlists::PlaylistEntry& row : rows) {
            tracks.push_back({row.Marker, row.DisplayName, row.TimeText, row.FileName});
        }
        lists_.dropFoundTracks(tracks, targetRow);
        return;
    }
    playlists::Playlist& list = lists_.currentList();
    std::vector<playlists::PlaylistEntry> copies = rows;
    for (playlists::PlaylistEntry& entry : copies) {
        // A copy is not on air and was not started by the schedule in its new list.
        entry.Icon = 0;
    }
    const int at = list.validIndex(targetRow) ? targetRow : list.size();
    list.insertRows(at, std::move(copies));
    lists_.RenumberList();
}

}  // namespace noctiva::ui
