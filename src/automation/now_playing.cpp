/*
 * Builds and writes the now-playing state: the entry on air and the one expected next, as JSON and
 * as two text lines. NowPlayingAt takes the on-air label from the playout, else from the list row.
 * It takes the length from the deck only when that deck holds the started file, and it adds the
 * start time. UpcomingEntry derives the next row from the list. NowPlayingWriter writes both
 * forms, each file replaced atomically.
 */
#include "automation/now_playing.hpp"

#include <algorithm>
#include <cstdio>

#include "base/atomic_file.hpp"
#include "base/json_string.hpp"
#include "base/utf8.hpp"
#include "playlists/m3u_writer.hpp"

namespace noctiva::automation {

namespace {

// An absent entry is JSON null; a present one always carries all five keys.
std::string entryJson(const std::optional<NowPlayingEntry>& entry) {
    if (!entry) {
        return "null";
    }
    std::string out = "{\"artist\": " + base::JsonString(entry->artist) +
                      ", \"title\": " + base::JsonString(entry->title) +
                      ", \"file\": " + base::JsonString(entry->file) +
                      ", \"duration_ms\": " + std::to_string(entry->durationMs);
    out += ", \"started\": ";
    // An empty start time is written as null rather than "".
    out += entry->started.empty() ? std::string("null") : base::JsonString(entry->started);
    out += '}';
    return out;
}

// A text line holds no line breaks of its own.
std::string oneLine(std::string text) {
    // Each entry must fill exactly one of the text file's two lines.
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

std::string NowPlayingLine(const NowPlayingEntry& entry) {
    // "Band" and "Song" give "Band - Song"; with no artist, the title alone.
    return oneLine(entry.artist.empty() ? entry.title : entry.artist + " - " + entry.title);
}

std::string NowPlayingJson(const NowPlaying& state) {
    return "{\"on_air\": " + entryJson(state.onAir) + ", \"next\": " + entryJson(state.next) +
           "}\n";
}

std::string NowPlayingText(const NowPlaying& state) {
    // An absent entry leaves its line empty, so the text always has two lines, on air then next.
    std::string out = state.onAir ? NowPlayingLine(*state.onAir) : std::string();
    out += '\n';
    out += state.next ? NowPlayingLine(*state.next) : std::string();
    out += '\n';
    return out;
}

void SplitOnAirLabel(const std::string& label, NowPlayingEntry& entry) {
    // The on-air label puts artist and title on two lines; a label with no CRLF is all title.
    const std::size_t cut = label.find("\r\n");
    if (cut == std::string::npos) {
        entry.artist.clear();
        entry.title = label;
    } else {
        entry.artist = label.substr(0, cut);
        entry.title = label.substr(cut + 2);
    }
}

std::optional<NowPlayingEntry> UpcomingEntry(const playlists::Playlist& master, int onAirIndex,
                                             bool shuffle, bool repeatList) {
    const int n = master.size();
    // Under shuffle the next entry is not known in advance, and nothing on air or an empty list
    // gives no next entry either.
    if (shuffle || n == 0 || onAirIndex < 0) {
        return std::nullopt;
    }
    int index = onAirIndex + 1;
    // With 5 rows and row 4 on air, index 5 wraps to row 0 under repeat; otherwise there is no
    // next entry.
    if (index >= n) {
        if (!repeatList) {
            return std::nullopt;
        }
        index = 0;
    }
    const playlists::PlaylistEntry& row = master.fields(index);
    NowPlayingEntry entry;
    // The list shows "artist - title" (or the bare file name) until the entry is read at its
    // start.
    const std::size_t cut = row.DisplayName.find(" - ");
    if (cut == std::string::npos) {
        entry.title = row.DisplayName;
    } else {
        entry.artist = row.DisplayName.substr(0, cut);
        entry.title = row.DisplayName.substr(cut + 3);
    }
    entry.file = row.FileName;
    // The list's time text converted to seconds, then to milliseconds.
    entry.durationMs = static_cast<std::int64_t>(playlists::m3uSecondsOf(row.TimeText)) * 1000;
    return entry;
}

NowPlaying NowPlayingAt(Playout& playout, const playlists::Playlist& master,
                        const PlayoutEvent& start, const base::LocalTime& startedAt) {
    NowPlaying state;
    NowPlayingEntry entry;
    // The playout's label wins; a row name with no CRLF ends up whole as the title.
    if (!playout.OnAirText().empty()) {
        SplitOnAirLabel(playout.OnAirText(), entry);
    } else if (master.validIndex(start.index)) {
        SplitOnAirLabel(master.fields(start.index).DisplayName, entry);
    }
    entry.file = start.file;
    engine::TAudioEngine& deck = start.deck == 'A' ? playout.DeckA() : playout.DeckB();
    // The deck may already hold another file; its length is used only when it matches, and a
    // negative length becomes 0.
    if (deck.GetFileName() == start.file) {
        entry.durationMs = std::max<std::int32_t>(0, deck.GetLength());
    }
    entry.started = IsoLocalTime(startedAt);
    state.onAir = std::move(entry);
    state.next = UpcomingEntry(master, start.index, playout.btShuffle(), playout.btRepeatList());
    return state;
}

NowPlayingWriter::NowPlayingWriter(std::string folder) : folder_(std::move(folder)) {
    // Ensures a trailing slash, so that the file names can be appended directly.
    if (!folder_.empty() && folder_.back() != '/') {
        folder_ += '/';
    }
}

std::string NowPlayingWriter::Write(const NowPlaying& state) const {
    // The JSON file is written first; a failure returns at once, and the text file is then not
    // written.
    for (const auto& [path, text] : {std::pair{JsonPath(), NowPlayingJson(state)},
                                     std::pair{TextPath(), NowPlayingText(state)}}) {
        const base::WriteOutcome outcome = base::writeFileAtomically(path, text);
        if (!outcome.ok()) {
            return "cannot write '" + path + "': " + base::describeWriteFailure(outcome);
        }
    }
    return {};
}

std::string IsoLocalTime(const base::LocalTime& t) {
    char buf[32];
    // Hour 9, minute 5, second 3 give "T09:05:03"; there is no zone offset.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

}  // namespace noctiva::automation
