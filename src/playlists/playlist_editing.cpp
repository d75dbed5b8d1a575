// The editing commands of the lists, their enabling rules, Randomize and "Slave to Master".
#include <chrono>

#include "playlists/playlist_set.hpp"

namespace noctiva::playlists {

void PlaylistSet::editDelete() {
    Playlist& list = currentList();
    const int first = list.firstSelected();
    if (first < 0) {
        return;
    }
    const int onAir = master_.highlighted();
    list.deleteSelected();
    RenumberList();
    if (first < list.size()) {
        list.setSelected(first, true);
    }
    notifyEdited();
    afterRemoval(onAir);
}

void PlaylistSet::editCut() {
    Playlist& list = currentList();
    if (list.firstSelected() < 0) {
        return;
    }
    const int onAir = master_.highlighted();
    list.cutSelection();
    RenumberList();
    notifyEdited();
    afterRemoval(onAir);
}

void PlaylistSet::editCopy() {
    currentList().copySelection();
}

void PlaylistSet::editPaste() {
    currentList().paste();
    RenumberList();
}

void PlaylistSet::editDeleteAll() {
    Playlist& list = currentList();
    const int onAir = master_.highlighted();
    if (!list.empty()) {
        list.pushSnapshot();
        list.clear();
    }
    RenumberList();
    notifyEdited();
    afterRemoval(onAir);
}

void PlaylistSet::editUndo() {
    // A snapshot taken before the on-air row was added does not hold it: undoing then takes the
    // entry on air out of Master, and the air must stop as for any other edit that does so.
    const int onAir = master_.highlighted();
    currentList().undo();
    RenumberList();
    afterRemoval(onAir);
}

void PlaylistSet::editSelectAll() {
    currentList().selectAll();
}

void PlaylistSet::randomize() {
    std::mt19937 random(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    randomize(random);
}

void PlaylistSet::randomize(std::mt19937& random) {
    Playlist& list = currentList();
    const int n = list.size();
    if (n > 1) {
        Playlist::UpdateBatch batch(list);
        std::uniform_int_distribution<int> pick(0, n - 1);
        for (int k = 0; k <= n; ++k) {
            const int i = pick(random);
            const int j = pick(random);
            list.swapRows(i, j);
        }
    }
    RenumberList();
}

void PlaylistSet::slaveToMaster() {
    std::vector<PlaylistEntry> copies = slave_.entries();
    for (PlaylistEntry& entry : copies) {
        entry.Icon = 0;
    }
    master_.insertRows(master_.size(), std::move(copies));
    master_.renumber();
    RenumberList();
}

bool PlaylistSet::canCut() const {
    return currentList().firstSelected() >= 0;
}

bool PlaylistSet::canPaste(bool hasFocus) const {
    return hasFocus && !clipboard_.empty();
}

bool PlaylistSet::canDeleteAll(bool hasFocus) const {
    return hasFocus && !currentList().empty();
}

bool PlaylistSet::canUndo() const {
    return currentList().canUndo();
}

}  // namespace noctiva::playlists
