// Entries arriving from the folder tree and the search results: drops, the folder tree's
// double click and "Вставить плейлист...".
#include <filesystem>

#include "base/text_paths.hpp"
#include "media/audio_extensions.hpp"
#include "media/titles.hpp"
#include "playlists/m3u_reader.hpp"
#include "playlists/playlist_set.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::playlists {

namespace {

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

PlaylistEntry entryForFound(const FoundTrack& track) {
    PlaylistEntry entry;
    entry.DisplayName = media::ComposeTitle(track.artist, track.title);
    entry.TimeText = track.timeText;
    entry.FileName = track.path;
    return entry;
}

}  // namespace

std::size_t PlaylistSet::dropFromExplorer(const std::string& path, int targetRow,
                                          std::atomic<bool>& cancel, AddDirProgress& progress) {
    Playlist& list = currentList();
    insertIndex_ = list.validIndex(targetRow) ? targetRow : list.size();
    std::size_t added = 0;
    if (isFolder(path)) {
        Playlist::UpdateBatch batch(list);
        added = AddDir(path + "/", cancel, progress);
    } else if (media::IsAudioExtension(base::extensionOf(path)) ||
               base::asciiLower(base::filePart(path)) == "line.in") {
        Playlist::UpdateBatch batch(list);
        AddFile(path);
        added = 1;
    } else if (base::asciiLower(base::extensionOf(path)) == ".m3u") {
        // Read into the scratch list, then copied in file order to the drop position.
        std::vector<PlaylistEntry> entries;
        if (fileExists(path)) {
            readPlaylistEntries(path, entries);
        }
        {
            Playlist::UpdateBatch batch(scratch_);
            scratch_.clear();
            scratch_.insertRows(0, std::move(entries));
            scratch_.renumber();
        }
        added = static_cast<std::size_t>(scratch_.size());
        list.insertRows(insertIndex_, scratch_.entries());
    }
    RenumberList();
    return added;
}

void PlaylistSet::dropFoundTracks(const std::vector<FoundTrack>& tracks, int targetRow) {
    Playlist& list = currentList();
    insertIndex_ = list.validIndex(targetRow) ? targetRow : list.size();
    std::vector<PlaylistEntry> entries;
    entries.reserve(tracks.size());
    for (const FoundTrack& track : tracks) {
        entries.push_back(entryForFound(track));
    }
    // The dragged results keep the order they were selected in, as files from the folder tree
    // do.
    list.insertRows(insertIndex_, std::move(entries));
    RenumberList();
}

void PlaylistSet::appendFoundTracks(const std::vector<FoundTrack>& tracks) {
    std::vector<PlaylistEntry> entries;
    entries.reserve(tracks.size());
    for (const FoundTrack& track : tracks) {
        entries.push_back(entryForFound(track));
    }
    Playlist& list = currentList();
    list.insertRows(list.size(), std::move(entries));
    RenumberList();
}

void PlaylistSet::explorerDoubleClick(const std::string& path) {
    insertIndex_ = -1;
    Playlist& list = currentList();
    {
        Playlist::UpdateBatch batch(list);
        // Short paths are the roots of the tree ("/", "C:\"), never files.
        if (charCount(path) > 3 && !isFolder(path)) {
            if (base::asciiLower(base::extensionOf(path)) != ".m3u") {
                if (fileExists(path)) {
                    AddFile(path);
                }
            } else if (fileExists(path)) {
                list.appendRow(playlistEntryFor(path));
            } else {
                // Gone since the tree showed it: said so rather than adding a dead entry.
                messages_.showMessage(m3uNotFoundMessage(path), "Error", base::MessageIcon::Error);
            }
        }
    }
    RenumberList();
}

void PlaylistSet::insertPlaylist(const std::string& path) {
    Playlist& list = currentList();
    const int first = list.firstSelected();
    PlaylistEntry entry = playlistEntryFor(path);
    if (first >= 0) {
        entry.Marker.clear();
        entry.DisplayName = "PLAYLIST  " + base::filePart(path);
        list.insertRow(first, std::move(entry));
    } else {
        list.appendRow(std::move(entry));
    }
    RenumberList();
}

}  // namespace noctiva::playlists
