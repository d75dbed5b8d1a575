#pragma once

#include <string>

#include "playlists/m3u_record.hpp"

namespace noctiva::playlists {

// A row of the quick-search results: what the music database answered for one track.
struct FoundTrack {
    std::string artist;
    std::string title;
    std::string timeText;  // "mm:ss", "??:??" when the database knows no duration
    std::string path;
};

// The result row for one answer record of the database (the M3U record layout).
FoundTrack foundTrackOf(const M3uRecord& record);

}  // namespace noctiva::playlists
