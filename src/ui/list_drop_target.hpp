#pragma once

#include <string>
#include <vector>

#include "playlists/playlist_entry.hpp"

namespace noctiva::ui {

class TWsListView;

// Who carries out what is dropped on a list. The view works out what was dropped and where; the
// target changes the lists (and may read files, show progress and be cancelled meanwhile). It is
// called from the event loop after the drop has been accepted, never inside the drag itself.
class ListDropTarget {
  public:
    virtual ~ListDropTarget() = default;
    // May the view accept a drop now (for example not while a folder add runs)?
    virtual bool acceptsDrops(const TWsListView& /*view*/) const { return true; }
    // Local files and folders, in the order they were dropped, on `targetRow` (-1 when no row was
    // under the mouse: after the last row).
    virtual void dropPaths(TWsListView& view, const std::vector<std::string>& paths,
                           int targetRow) = 0;
    // Rows dragged out of another list (`source`), in their list order.
    virtual void dropRows(TWsListView& view, const std::vector<playlists::PlaylistEntry>& rows,
                          int targetRow, TWsListView* source) = 0;
};

}  // namespace noctiva::ui
