/*
 * Implements the core of PlaylistSet: mapping a ListId to its list and file name, the count label,
 * adding files at the insert position and the stop request after removals. Most operations act on
 * the list chosen by current_. File adds go through insertAtInsertIndex, which shares insertIndex_
 * with the drop handlers that set it beforehand. Callers finish each change with RenumberList,
 * which renumbers only the current list and sends its new count text to the observer.
 */
#include "playlists/playlist_set.hpp"

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <utility>

#include "media/time_format.hpp"
#include "playlists/m3u_writer.hpp"

namespace noctiva::playlists {

namespace {

// "%d:%.2d:%.2d" of a total that may exceed what 32 bits of milliseconds hold (a list of
// thousands of long tracks).
std::string formatTotal(std::int64_t seconds) {
    // The product is 64-bit, so it cannot overflow here; totals up to about 1193 hours take the
    // 32-bit millisecond formatter.
    if (seconds * 1000 <= std::numeric_limits<std::uint32_t>::max()) {
        return media::FormatLongDuration(static_cast<std::uint32_t>(seconds * 1000));
    }
    char text[48];
    // Beyond that the hours are printed unbounded, e.g. 4,300,000 s gives "1194:26:40".
    std::snprintf(text, sizeof text, "%" PRId64 ":%.2d:%.2d", seconds / 3600,
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

}  // namespace

PlaylistSet::PlaylistSet(RowClipboard& clipboard, TrackInfoSource& info,
                         base::UserMessages& messages)
    : clipboard_(clipboard),
      info_(info),
      messages_(messages),
      master_(clipboard),
      slave_(clipboard),
      scratch_(clipboard) {}

Playlist& PlaylistSet::list(ListId id) {
    // The non-const overload reuses the const switch; the cast only removes the const that
    // std::as_const added.
    return const_cast<Playlist&>(std::as_const(*this).list(id));
}

const Playlist& PlaylistSet::list(ListId id) const {
    switch (id) {
        case ListId::Master:
            return master_;
        case ListId::Slave:
            return slave_;
        case ListId::Scratch:
            // Scratch, and any value outside the enum, falls through to the scratch list.
            break;
    }
    return scratch_;
}

std::string& PlaylistSet::fileName(ListId id) {
    return const_cast<std::string&>(std::as_const(*this).fileName(id));
}

const std::string& PlaylistSet::fileName(ListId id) const {
    switch (id) {
        case ListId::Master:
            return masterFileName_;
        case ListId::Slave:
            return slaveFileName_;
        case ListId::Scratch:
            break;
    }
    return scratchFileName_;
}

void PlaylistSet::setCurrentList(ListId id) {
    current_ = id;
    RenumberList();
}

std::string PlaylistSet::countText(const Playlist& list) {
    std::int64_t seconds = 0;
    for (int i = 0; i < list.size(); ++i) {
        // Each row's time text is converted back to seconds and summed in 64 bits.
        seconds += m3uSecondsOf(list.fields(i).TimeText);
    }
    return " Треков: " + std::to_string(list.size()) + " [" + formatTotal(seconds) + "]";
}

void PlaylistSet::RenumberList() {
    Playlist& list = currentList();
    // Only the current list is renumbered; the other lists keep their numbers until they are
    // renumbered themselves.
    list.renumber();
    countText_ = countText(list);
    if (observer_ != nullptr) {
        observer_->countTextChanged(countText_);
    }
}

void PlaylistSet::insertAtInsertIndex(PlaylistEntry entry) {
    Playlist& list = currentList();
    // -1 means append. Otherwise the index advances after each insert, so files inserted at 2 land
    // at 2, 3, 4 in their given order.
    if (insertIndex_ == -1) {
        list.appendRow(std::move(entry));
        return;
    }
    list.insertRow(insertIndex_, std::move(entry));
    ++insertIndex_;
}

void PlaylistSet::AddFile(const std::string& path) {
    insertAtInsertIndex(entryForFile(path, info_));
}

std::size_t PlaylistSet::AddDir(const std::string& folder, std::atomic<bool>& cancel,
                                AddDirProgress& progress) {
    cancel.store(false);
    const std::vector<std::string> paths = scanAudioFolder(folder, cancel, progress);
    // Esc during the scan ends the scan only: what it found is still added.
    cancel.store(false);
    progress.addingStarted(paths.size());
    const std::size_t added =
        addFilesInOrder(paths, info_, addDirWorkers_, cancel, progress,
                        [this](PlaylistEntry entry) { insertAtInsertIndex(std::move(entry)); });
    progress.finished();
    return added;
}

void PlaylistSet::addChosenFiles(const std::vector<std::string>& paths) {
    insertIndex_ = -1;
    {
        // Observers hear one report for the whole batch, not one per file.
        Playlist::UpdateBatch batch(currentList());
        for (const std::string& path : paths) {
            AddFile(path);
        }
    }
    RenumberList();
}

void PlaylistSet::notifyEdited() {
    if (observer_ != nullptr) {
        observer_->currentListEdited();
    }
}

void PlaylistSet::afterRemoval(int masterHighlightBefore) {
    // Only an edit that took the on-air entry away stops the air: editing Slave, or Master
    // while nothing of it is highlighted, leaves the playing deck alone.
    if (masterHighlightBefore >= 0 && master_.highlighted() < 0 && observer_ != nullptr) {
        // Fires only when Master had a highlight before the edit and has none now.
        observer_->stopRequested();
    }
}

}  // namespace noctiva::playlists
