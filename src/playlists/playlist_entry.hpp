#pragma once

#include <cstdint>
#include <string>

namespace noctiva::playlists {

// One row of a playlist as the lists show it. All texts are UTF-8.
struct PlaylistEntry {
    std::string Number;       // row number as text, "1" for the first row once renumbered
    std::string Marker;       // "PLAYLIST" for a playlist row added as such; normally empty
    std::string DisplayName;  // artist " - " title, or the file name without folder and extension
    std::string TimeText;     // "mm:ss", or "??:??" when the duration is unknown
    std::string FileName;     // full path of the audio file, playlist, CD track or "line.in"
    std::int32_t Icon = 0;    // 0 ordinary, 24 scheduled and not started, 25 scheduled and started
};

}  // namespace noctiva::playlists
