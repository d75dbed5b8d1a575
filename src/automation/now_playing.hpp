#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "automation/playout.hpp"
#include "automation/playout_types.hpp"
#include "base/clock.hpp"
#include "playlists/playlist_set.hpp"

namespace noctiva::automation {

// One entry as a website or an RDS encoder is told of it.
struct NowPlayingEntry {
    std::string artist;  // empty when the entry has no artist (a bare file name)
    std::string title;
    std::string file;
    std::int64_t durationMs = 0;  // 0 when unknown
    std::string started;          // local start time "YYYY-MM-DDThh:mm:ss"; empty for "next"
};

struct NowPlaying {
    std::optional<NowPlayingEntry> onAir;
    // Unknown with shuffle on (the next entry is drawn at the hand-over) and at the list's end.
    std::optional<NowPlayingEntry> next;
};

// "Artist - Title", or the title alone.
std::string NowPlayingLine(const NowPlayingEntry& entry);
// {"on_air": {...} or null, "next": {...} or null}; invalid UTF-8 bytes become U+FFFD.
std::string NowPlayingJson(const NowPlaying& state);
// The on-air line and the next one, each ending in "\n"; an unknown entry is an empty line.
std::string NowPlayingText(const NowPlaying& state);

// Artist and title of the on-air label ("artist CR LF title", or a file name alone).
void SplitOnAirLabel(const std::string& label, NowPlayingEntry& entry);

// The entry at `index` of Master as it would go on air after the one at `onAirIndex`: the next
// row, the first one after the last with the list repeating; none with shuffle on.
std::optional<NowPlayingEntry> UpcomingEntry(const playlists::Playlist& master, int onAirIndex,
                                             bool shuffle, bool repeatList);

// What is on air once `start` (a Start event the core told) is heard, and what follows it.
NowPlaying NowPlayingAt(Playout& playout, const playlists::Playlist& master,
                        const PlayoutEvent& start, const base::LocalTime& startedAt);

// Writes "NowPlaying.json" and "NowPlaying.txt" into a folder, each replaced in one step, so a
// reader never sees half a file; a link, a pipe or a device standing in their place is written as
// every file of the program is (base::writeFileAtomically), so a streaming tool may read the
// titles from a pipe. Returns an empty text, or what went wrong.
class NowPlayingWriter {
  public:
    explicit NowPlayingWriter(std::string folder);
    std::string Write(const NowPlaying& state) const;
    std::string JsonPath() const { return folder_ + "NowPlaying.json"; }
    std::string TextPath() const { return folder_ + "NowPlaying.txt"; }

  private:
    std::string folder_;  // ends in "/"
};

// "YYYY-MM-DDThh:mm:ss".
std::string IsoLocalTime(const base::LocalTime& t);

}  // namespace noctiva::automation
