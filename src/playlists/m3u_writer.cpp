#include "playlists/m3u_writer.hpp"

#include <cerrno>

#include "base/atomic_file.hpp"
#include "playlists/m3u_reader.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::playlists {

int m3uSecondsOf(std::string_view timeText) {
    const std::size_t colon = timeText.find(':');
    if (colon == std::string_view::npos) {
        return 0;
    }
    const int minutes = parseInt32(timeText.substr(0, colon)).value_or(0);
    const int seconds = parseInt32(timeText.substr(colon + 1, 2)).value_or(0);
    if (minutes < 0 || seconds < 0 || minutes > 35000000) {
        return 0;
    }
    return minutes * 60 + seconds;
}

namespace {

// A line break inside a name (tags can hold one) would split the entry and shift every later
// path line by one, so it is written as a blank.
void appendOneLine(std::string& text, std::string_view value) {
    for (char c : trimBlanks(value)) {
        text += (c == '\r' || c == '\n') ? ' ' : c;
    }
}

}  // namespace

std::string m3uText(std::span<const PlaylistEntry> entries) {
    std::string text;
    text.reserve(16 + entries.size() * 128);
    text += "#EXTM3U\r\n";
    for (const auto& entry : entries) {
        text += "#EXTINF:";
        text += std::to_string(m3uSecondsOf(entry.TimeText));
        text += ',';
        appendOneLine(text, entry.DisplayName);
        text += "\r\n";
        appendOneLine(text, entry.FileName);
        text += "\r\n";
    }
    return text;
}

bool WriteM3u(const std::string& path, std::span<const PlaylistEntry> entries,
              base::UserMessages& messages) {
    if (path.empty()) {
        return base::reportError(messages, ENOENT, path, "SaveToFile:AssignFile");
    }
    // An ".m3u8" list is UTF-8 by its name; an ".m3u" keeps the code page rule of stored texts.
    const std::string text = m3uText(entries);
    const base::WriteOutcome outcome =
        base::writeFileAtomically(path, isUtf8Playlist(path) ? text : storedBytes(text));
    if (outcome.ok()) {
        return true;
    }
    // A file left alone or never opened failed at its rewrite; the rest while it was written.
    const bool atRewrite = outcome.failedStep == base::WriteStep::Refuse ||
                           outcome.failedStep == base::WriteStep::Create;
    const char* step = atRewrite ? "SaveToFile:Rewrite" : "SaveToFile:CloseFile";
    return base::reportError(messages, outcome.error != 0 ? outcome.error : -1, path, step);
}

}  // namespace noctiva::playlists
