#include "playlists/found_track.hpp"

#include <algorithm>
#include <cstdint>

#include "media/time_format.hpp"

namespace noctiva::playlists {

FoundTrack foundTrackOf(const M3uRecord& record) {
    FoundTrack track;
    track.artist = fieldText(record.Artist);
    track.title = fieldText(record.Title);
    // A negative duration from the shared area is no duration.
    track.timeText = media::FormatDuration(
        static_cast<std::uint32_t>(std::max<std::int32_t>(record.DurationMs, 0)));
    track.path = fieldText(record.Path);
    return track;
}

}  // namespace noctiva::playlists
