// Playlist files in the lists: loading, writing, the entries that stand for a whole playlist and
// their expansion when the transport reaches them, and the refresh of the entry that goes on air.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>

#include "base/text_paths.hpp"
#include "media/time_format.hpp"
#include "media/titles.hpp"
#include "playlists/m3u_reader.hpp"
#include "playlists/m3u_writer.hpp"
#include "playlists/playlist_set.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::playlists {

namespace {

bool isPlaylistPath(const std::string& path) {
    return base::asciiLower(base::extensionOf(path)) == ".m3u";
}

// One name for one playlist file however it is reached: through "..", a link or another
// spelling of the same folder.
std::string playlistIdentity(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

std::string m3uUnreadableMessage(std::string_view path) {
    return "Плейлист \"" + std::string(path) + "\" не удалось прочитать!";
}

std::string notM3uMessage(std::string_view path) {
    return "Файл \"" + std::string(path) + "\" не является плейлистом M3U!";
}

std::string emptyStackMessage(std::string_view path) {
    return "Плейлист \"" + std::string(path) + "\" пуст: Master оставлен как был.";
}

bool PlaylistSet::readPlaylistEntries(const std::string& path, std::vector<PlaylistEntry>& out) {
    out.clear();
    if (!fileExists(path)) {
        messages_.showMessage(m3uNotFoundMessage(path), "Error", base::MessageIcon::Error);
        return false;
    }
    // A file that cannot be read, or is no playlist at all, is told apart from an empty
    // playlist: replacing a list with "nothing" would lose the operator's running order.
    std::string bytes;
    if (!readStoredFile(path, bytes)) {
        messages_.showMessage(m3uUnreadableMessage(path), "Error", base::MessageIcon::Error);
        return false;
    }
    // A line that is neither a path, an "#EXTINF" pair nor a comment means this is not the
    // list it was taken for (or it is damaged): the operator is told which line, and the list
    // on screen stays.
    M3uList read = parseM3uList(bytes, path);
    if (read.badLine.number != 0) {
        messages_.showMessage(m3uBadLineMessage(path, read.badLine), "Error",
                              base::MessageIcon::Error);
        return false;
    }
    // The entries keep their whole paths: a path cut to the shared record's 255 characters
    // would be written back cut on the next save.
    out.reserve(read.entries.size());
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
        M3uEntry& found = read.entries[i];
        if (found.plain) {
            // A bare path is named and timed as a dropped file is.
            PlaylistEntry entry = entryForFile(found.path, info_);
            entry.Number = std::to_string(i);
            out.push_back(std::move(entry));
            continue;
        }
        PlaylistEntry entry;
        entry.Number = std::to_string(i);
        entry.DisplayName = media::ComposeTitle(found.artist, found.title);
        entry.TimeText =
            media::FormatDuration(static_cast<std::uint32_t>(std::max(found.durationMs, 0)));
        entry.FileName = std::move(found.path);
        out.push_back(std::move(entry));
    }
    return true;
}

bool PlaylistSet::LoadPlaylistIntoList(const std::string& path) {
    if (!fileExists(path)) {
        return false;
    }
    std::vector<PlaylistEntry> entries;
    if (!readPlaylistEntries(path, entries)) {
        return false;
    }
    const bool any = !entries.empty();
    Playlist& list = currentList();
    {
        Playlist::UpdateBatch batch(list);
        list.clear();
        list.insertRows(0, std::move(entries));
    }
    RenumberList();
    return any;
}

bool PlaylistSet::loadStackIntoMaster(const std::string& path) {
    std::vector<PlaylistEntry> entries;
    if (!readPlaylistEntries(path, entries)) {
        return false;
    }
    if (entries.empty()) {
        messages_.showMessage(emptyStackMessage(path), "Error", base::MessageIcon::Error);
        return false;
    }
    {
        Playlist::UpdateBatch batch(master_);
        master_.clear();
        master_.insertRows(0, std::move(entries));
    }
    master_.renumber();
    if (current_ == ListId::Master) {
        RenumberList();  // the count shown is Master's
    }
    return true;
}

bool PlaylistSet::openPlaylistFile(const std::string& path) {
    setCurrentFileName(path);
    return LoadPlaylistIntoList(path);
}

bool PlaylistSet::saveCurrentAs(const std::string& path) {
    setCurrentFileName(path);
    return WriteM3u(path);
}

std::string recentItemCaption(int k, const std::string& path) {
    return std::to_string(k) + ". " + path;
}

bool PlaylistSet::WriteM3u(const std::string& path) {
    const std::vector<PlaylistEntry> entries = currentList().entries();
    return playlists::WriteM3u(path, entries, messages_);
}

void PlaylistSet::newPlaylist() {
    currentFileName() = kNoName;
    currentList().clear();
    RenumberList();
}

PlaylistEntry PlaylistSet::playlistEntryFor(const std::string& path) {
    const std::int64_t seconds = ReadM3uDuration(path, messages_);
    const std::int64_t ms =
        std::clamp<std::int64_t>(seconds * 1000, 0, std::numeric_limits<std::uint32_t>::max());
    PlaylistEntry entry;
    entry.Number = "??";
    entry.Marker = "PLAYLIST";
    entry.DisplayName = base::filePart(path);
    entry.TimeText = media::FormatDuration(static_cast<std::uint32_t>(ms));
    entry.FileName = path;
    return entry;
}

int PlaylistSet::ExpandPlaylistEntry() {
    // The playlists expanded by this call. An entry naming one of them (the playlist itself, or
    // one that holds the playlist being read) would start the same expansion over again, so it
    // is left out: each playlist is expanded once.
    std::vector<std::string> expanding;
    bool changed = false;
    for (;;) {
        const int h = master_.highlighted();
        if (!master_.validIndex(h) || !isPlaylistPath(master_.fields(h).FileName)) {
            break;
        }
        const std::string path = master_.fields(h).FileName;
        expanding.push_back(playlistIdentity(path));
        std::vector<PlaylistEntry> entries;
        readPlaylistEntries(path, entries);
        std::erase_if(entries, [&](const PlaylistEntry& entry) {
            return isPlaylistPath(entry.FileName) &&
                   std::find(expanding.begin(), expanding.end(),
                             playlistIdentity(entry.FileName)) != expanding.end();
        });
        {
            Playlist::UpdateBatch batch(master_);
            master_.insertRows(h + 1, std::move(entries));
            master_.deleteRow(h);
            // The first entry of the playlist, or, when it gave none, the entry that followed
            // it; none when it was the last.
            master_.setHighlighted(h < master_.size() ? h : -1);
        }
        changed = true;
    }
    if (changed) {
        master_.renumber();
        if (current_ == ListId::Master) {
            RenumberList();
        }
    }
    return master_.highlighted();
}

OnAirText PlaylistSet::RefreshOnAirEntry(const std::string& path, int index) {
    const TrackTag tag = info_.readTag(path);
    OnAirText text;
    if (tag.found && !(tag.artist.empty() && tag.title.empty())) {
        text.label = tag.artist + "\r\n" + tag.title;
    } else {
        text.label = media::FileTitle(path);
    }
    text.reportTitle = media::ComposeTitle(tag.artist, tag.title);

    if (master_.validIndex(index)) {
        PlaylistEntry entry = master_.fields(index);
        entry.Marker.clear();
        entry.DisplayName = displayNameFor(path, tag);
        if (base::asciiLower(base::extensionOf(path)) == ".cda" || entry.TimeText == "??:??") {
            entry.TimeText = media::FormatDuration(info_.probeDurationMs(path));
        }
        master_.replaceRow(index, std::move(entry));
    }
    return text;
}

}  // namespace noctiva::playlists
