#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/user_messages.hpp"
#include "playlists/playlist_entry.hpp"

namespace noctiva::playlists {

// Seconds of a "mm:ss" duration text: the digits before the colon are minutes, the two after
// it seconds. A part that is no number counts as 0, so "??:??" gives 0.
int m3uSecondsOf(std::string_view timeText);

// The playlist as UTF-8 text: "#EXTM3U", then per entry "#EXTINF:<seconds>,<display name>" and
// the file name, both trimmed; every line ends in CR LF.
std::string m3uText(std::span<const PlaylistEntry> entries);

// Writes the playlist (an ".m3u8" as UTF-8; an ".m3u" as CP1251 where every character fits,
// else UTF-8) through a temporary file
// renamed into place, so a failure leaves the old file as it was. A failure is shown with
// reportError and the step where it happened: "SaveToFile:AssignFile" (no path),
// "SaveToFile:Rewrite" (the file cannot be created) or "SaveToFile:CloseFile" (writing, flushing
// or putting it in place failed). True when the file was written.
bool WriteM3u(const std::string& path, std::span<const PlaylistEntry> entries,
              base::UserMessages& messages);

}  // namespace noctiva::playlists
