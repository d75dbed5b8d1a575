#pragma once

#include <atomic>

#include "playlists/add_dir.hpp"
#include "playlists/playlist_set.hpp"
#include "ui/list_drop_target.hpp"

namespace noctiva::ui {

// The drops of the program's lists carried out on the lists of a PlaylistSet. Files and folders
// go in as the folder tree's drops do: folders through the threaded folder add (with `progress`
// told and `cancel` watched, so the window can show its gauge and Esc can stop it), audio files
// and "line.in" as one entry each, playlists with their entries, anything else not at all. Rows
// from another list are inserted in their order. Each drop ends by renumbering. A drop is only
// accepted on the set's current list, the one the operator sees, and not while another drop is
// still being added.
class PlaylistSetDropTarget final : public ListDropTarget {
  public:
    PlaylistSetDropTarget(playlists::PlaylistSet& lists, playlists::AddDirProgress& progress,
                          std::atomic<bool>& cancel);

    bool acceptsDrops(const TWsListView& view) const override;
    void dropPaths(TWsListView& view, const std::vector<std::string>& paths,
                   int targetRow) override;
    void dropRows(TWsListView& view, const std::vector<playlists::PlaylistEntry>& rows,
                  int targetRow, TWsListView* source) override;
    bool busy() const { return busy_; }
    // The list of quick-search results: its rows hold the artist in Marker and the title in
    // DisplayName (findResultColumns), and dropped they become entries as search results do.
    void setFindResults(const TWsListView* view) { findResults_ = view; }

  private:
    playlists::PlaylistSet& lists_;
    playlists::AddDirProgress& progress_;
    std::atomic<bool>& cancel_;
    bool busy_ = false;
    const TWsListView* findResults_ = nullptr;
};

}  // namespace noctiva::ui
