#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/user_messages.hpp"
#include "playlists/m3u_record.hpp"

namespace noctiva::playlists {

// A playlist holds at most this many entries; the readers take the first ones of a longer file.
inline constexpr std::size_t kM3uMaxEntries = 10000;

// "Плейлист "<path>" не найден!", shown when a playlist to read does not exist.
std::string m3uNotFoundMessage(std::string_view path);

// The path of an entry as it is to be opened. A path starting with "/" is absolute and a path
// with a drive letter ("D:\Music\a.mp3", from playlists made on other systems) stays as written;
// any other path longer than 2 characters is relative to the playlist's folder, with "\" read as
// a folder separator. Paths of 1 or 2 characters are taken as they are.
std::string resolveM3uPath(std::string_view pathLine, std::string_view playlistPath);

// Fills `buffer` from the bytes of an M3U file. A list may be extended ("#EXTM3U", "#EXTINF"
// pairs) or plain (one path a line, names and durations read from the files), or both mixed;
// lines starting with "#" are comments. An ".m3u8" list is read as UTF-8. (at most buffer.size()
// and kM3uMaxEntries entries); returns how many were filled. The display text is split at its first
// " - " into artist and title, each kept untrimmed (the title ends in a blank) and cut to 30
// characters.
std::size_t parseM3u(std::string_view fileBytes, std::string_view playlistPath,
                     std::span<M3uRecord> buffer);

// One entry as a list takes it. Artist and title are those of the record (each at most 30
// characters); the path is whole however long it is: the 255-character limit belongs to the
// record shared with the music database, and a list that kept only that much would write the
// cut path back on its next save.
struct M3uEntry {
    std::string artist;
    std::string title;
    std::string path;
    std::int32_t durationMs = 0;
    // A path line of its own: artist, title and duration are to be read from the file.
    bool plain = false;
};

// The first line of a list that is neither a path, an "#EXTINF" pair nor a comment.
struct M3uBadLine {
    std::size_t number = 0;  // 1-based; 0 when every line was understood
    std::string text;
};

struct M3uList {
    std::vector<M3uEntry> entries;
    M3uBadLine badLine;
};

// True for an ".m3u8" path: such lists are read and written as UTF-8.
bool isUtf8Playlist(std::string_view playlistPath);

// The entries of an M3U file's bytes (at most kM3uMaxEntries) and its first line not understood.
M3uList parseM3uList(std::string_view fileBytes, std::string_view playlistPath);

// "Плейлист "<path>": строка N не является ни путём к файлу, ни строкой #EXTINF:" and the line.
std::string m3uBadLineMessage(std::string_view path, const M3uBadLine& bad);

// The entries of an M3U file's bytes (at most kM3uMaxEntries), read as parseM3u reads them: a
// plain entry's artist and title come from its file's display name (its duration stays 0).
std::vector<M3uEntry> parseM3uEntries(std::string_view fileBytes, std::string_view playlistPath);

// Total of the "#EXTINF" durations of an M3U file's bytes, in seconds.
std::int64_t parseM3uDuration(std::string_view fileBytes);

// Reads the playlist file into `buffer`; returns the number of entries (0 on any failure). A
// missing file shows m3uNotFoundMessage with the caption "Error"; a file with a line that is
// neither a path, an "#EXTINF" pair nor a comment shows m3uBadLineMessage and gives nothing.
std::size_t ReadM3u(const std::string& path, std::span<M3uRecord> buffer,
                    base::UserMessages& messages);

// The playlist's total playing time in seconds (0 on any failure; a missing file shows the
// same message as ReadM3u).
std::int64_t ReadM3uDuration(const std::string& path, base::UserMessages& messages);

}  // namespace noctiva::playlists
