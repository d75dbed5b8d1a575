/*
 * Turns a generated list into the player's M3U form and writes it out. Each planned item becomes a
 * playlist row holding a display name, a formatted duration and the file path. The rows are
 * rendered as M3U text, converted to the player's stored bytes and written atomically. The stack
 * variant first makes sure the Temp folder exists under the data folder. Failures come back as
 * messages for the operator, and an empty string means success.
 */
#include "companions/rotagen/list_output.hpp"

#include <filesystem>
#include <system_error>

#include "base/atomic_file.hpp"
#include "media/time_format.hpp"
#include "media/titles.hpp"
#include "playlists/m3u_writer.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::companions::rotagen {

std::string displayNameOf(const PlannedItem& item) {
    std::string name = media::ComposeTitle(item.artist, item.title);
    // When the composed artist and title come out empty, the row is named after the file instead.
    return name.empty() ? media::FileTitle(item.path) : name;
}

std::vector<playlists::PlaylistEntry> playlistEntries(const GeneratedList& list) {
    std::vector<playlists::PlaylistEntry> entries;
    entries.reserve(list.items.size());
    for (const auto& item : list.items) {
        playlists::PlaylistEntry entry;
        entry.DisplayName = displayNameOf(item);
        entry.TimeText = media::FormatDuration(static_cast<std::uint32_t>(item.durationMs));
        entry.FileName = item.path;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string writeListFile(const std::string& path, const GeneratedList& list) {
    const std::string bytes = playlists::storedBytes(playlists::m3uText(playlistEntries(list)));
    const base::WriteOutcome outcome = base::writeFileAtomically(path, bytes);
    if (outcome.ok()) {
        return {};
    }
    return "список не записан в «" + path + "»: " + base::describeWriteFailure(outcome);
}

std::string stackPath(const std::string& dataFolder) {
    return (std::filesystem::path(dataFolder) / "Temp" / "Stack.m3u").string();
}

std::string writeStack(const std::string& dataFolder, const GeneratedList& list) {
    const std::filesystem::path path = stackPath(dataFolder);
    std::error_code ec;
    // A folder that already exists is not an error, and the error code turns a failure into a
    // message instead of an exception.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        return "не удалось создать папку " + path.parent_path().string() + ": " + ec.message();
    }
    return writeListFile(path.string(), list);
}

}  // namespace noctiva::companions::rotagen
