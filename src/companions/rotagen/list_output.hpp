#pragma once

#include <string>
#include <vector>

#include "companions/rotagen/generator.hpp"
#include "playlists/playlist_entry.hpp"

namespace noctiva::companions::rotagen {

// The name the player shows for an item: "artist - title", or the file name alone.
std::string displayNameOf(const PlannedItem& item);

// The list as playlist rows, ready for the player's M3U writer.
std::vector<playlists::PlaylistEntry> playlistEntries(const GeneratedList& list);

// Writes the list as M3U the way the player writes its files (base::writeFileAtomically): a
// file is replaced whole through a temporary one, so a reader never sees half a list; a link is
// written through and kept; a device, a pipe or "-" (standard output) is written in place; a
// read-only file is left alone. Empty on success, else what went wrong, for the operator.
std::string writeListFile(const std::string& path, const GeneratedList& list);

// The file the player loads into Master when told to: <data folder>/Temp/Stack.m3u.
std::string stackPath(const std::string& dataFolder);

// Writes the list as the player's stack, creating Temp/ when missing. Empty on success.
std::string writeStack(const std::string& dataFolder, const GeneratedList& list);

}  // namespace noctiva::companions::rotagen
