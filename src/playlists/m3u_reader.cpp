#include "playlists/m3u_reader.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/atomic_file.hpp"
#include "base/text_paths.hpp"
#include "media/audio_extensions.hpp"
#include "media/file_info.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::playlists {

namespace {

constexpr std::string_view kHeader = "#EXTM3U";
constexpr std::string_view kInfo = "#EXTINF:";
constexpr std::size_t kMaxNameChars = 30;
constexpr std::size_t kMaxPathChars = 255;
// The largest duration in seconds whose milliseconds still fit the record's int32.
constexpr std::int32_t kMaxSeconds = 2147483;

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A ".m3u8" list is UTF-8 whatever it holds; an ".m3u" follows the rule of stored texts.
std::string decodeM3u(std::string_view fileBytes, std::string_view playlistPath) {
    if (!isUtf8Playlist(playlistPath)) {
        return decodeStoredFile(fileBytes);
    }
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (fileBytes.starts_with(kBom)) {
        fileBytes.remove_prefix(kBom.size());
    }
    return std::string(fileBytes);
}

// The decoded lines of a playlist file, or none when it does not begin with the header line.
bool headerLines(std::string_view fileBytes, std::string& text,
                 std::vector<std::string_view>& lines) {
    text = decodeStoredFile(fileBytes);
    lines = splitStoredLines(text);
    return !lines.empty() && trimBlanks(lines[0]) == kHeader;
}

// A line of a plain list names a file when the file is there, or when it names an audio file or
// a playlist that is missing just now (a list made elsewhere, a disc not mounted yet).
bool isPathLine(std::string_view line, const std::string& resolved) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(resolved, ec)) {
        return true;
    }
    const std::string ext = base::asciiLower(base::extensionOf(line));
    return media::IsAudioExtension(ext) || ext == ".m3u" || ext == ".m3u8";
}

// Seconds written before the first comma; 0 when they are no number, negative or too large for
// the record. `rest` loses them and the comma.
std::int32_t takeSeconds(std::string_view& rest) {
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) {
        return 0;
    }
    const auto seconds = parseInt32(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
    if (!seconds || *seconds < 0 || *seconds > kMaxSeconds) {
        return 0;
    }
    return *seconds;
}

// A display name split as an "#EXTINF" text is: artist before the first " - ", title after it.
void splitDisplayName(std::string_view name, std::string_view& artist, std::string_view& title) {
    artist = name;
    title = std::string_view();
    if (const std::size_t dash = name.find(" - "); dash != std::string_view::npos) {
        artist = name.substr(0, dash);
        title = name.substr(dash + 3);
    }
}

}  // namespace

std::string m3uNotFoundMessage(std::string_view path) {
    std::string text = "Плейлист \"";
    text.append(path);
    text += "\" не найден!";
    return text;
}

std::string resolveM3uPath(std::string_view pathLine, std::string_view playlistPath) {
    if (pathLine.size() <= 2 || pathLine[0] == '/' || base::hasDriveLetter(pathLine)) {
        return std::string(pathLine);
    }
    std::string relative(pathLine);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::string folder = base::folderOf(playlistPath);
    if (folder.empty()) {
        return relative;
    }
    // "\x.mp3" and "\\server\x.mp3" also count as relative; one separator between is enough.
    const std::size_t first = relative.find_first_not_of('/');
    return folder + relative.substr(first == std::string::npos ? relative.size() : first);
}

namespace {

// Calls `take(seconds, artist, title, path, plain)` for each entry of the file, at most `limit`
// times; returns how many entries it took. "#EXTINF" lines take the line after them as the
// path; a line of its own that names a file is a plain entry (plain = true, no name or
// duration); other lines starting with "#" are comments. The first line that is none of these
// is kept in `bad` (1-based number, 0 when there is none, and its text).
template <typename Take>
std::size_t forEachM3uEntry(std::string_view fileBytes, std::string_view playlistPath,
                            std::size_t limit, M3uBadLine* bad, Take&& take) {
    const std::string text = decodeM3u(fileBytes, playlistPath);
    const std::vector<std::string_view> lines = splitStoredLines(text);
    limit = std::min(limit, kM3uMaxEntries);
    std::size_t count = 0;
    std::string info;
    for (std::size_t i = 0; i < lines.size() && count < limit; ++i) {
        const std::size_t at = lines[i].find(kInfo);
        if (at == std::string_view::npos) {
            const std::string_view line = trimBlanks(lines[i]);
            if (line.empty() || line.starts_with('#')) {
                continue;
            }
            std::string path = resolveM3uPath(line, playlistPath);
            if (isPathLine(line, path)) {
                take(0, std::string_view(), std::string_view(), path, true);
                ++count;
            } else if (bad != nullptr && bad->number == 0) {
                bad->number = i + 1;
                bad->text = std::string(line);
            }
            continue;
        }
        // The blank appended here ends up at the end of the title (or of a lone artist).
        info.assign(lines[i].substr(at + kInfo.size()));
        info += ' ';
        std::string_view rest = info;
        const std::int32_t seconds = takeSeconds(rest);
        std::string_view artist = rest;
        std::string_view title;
        if (const std::size_t dash = rest.find(" - "); dash != std::string_view::npos) {
            artist = rest.substr(0, dash);
            title = rest.substr(dash + 3);
        }
        // The line after the info line is the path, whatever it holds.
        const std::string_view pathLine = i + 1 < lines.size() ? lines[i + 1] : std::string_view();
        ++i;
        take(seconds, firstChars(artist, kMaxNameChars), firstChars(title, kMaxNameChars),
             resolveM3uPath(pathLine, playlistPath), false);
        ++count;
    }
    return count;
}

}  // namespace

std::size_t parseM3u(std::string_view fileBytes, std::string_view playlistPath,
                     std::span<M3uRecord> buffer) {
    std::size_t count = 0;
    return forEachM3uEntry(fileBytes, playlistPath, buffer.size(), nullptr,
                           [&](std::int32_t seconds, std::string_view artist,
                               std::string_view title, const std::string& path, bool plain) {
                               M3uRecord& record = buffer[count++];
                               record = emptyM3uRecord();
                               // A plain entry is named as a dropped file is.
                               std::string name;
                               if (plain) {
                                   name = media::DisplayName(path);
                                   splitDisplayName(name, artist, title);
                               }
                               setFieldText(record.Title, title, kMaxNameChars);
                               setFieldText(record.Artist, artist, kMaxNameChars);
                               setFieldText(record.Path, path, kMaxPathChars);
                               record.DurationMs = seconds * 1000;
                           });
}

M3uList parseM3uList(std::string_view fileBytes, std::string_view playlistPath) {
    M3uList list;
    forEachM3uEntry(fileBytes, playlistPath, kM3uMaxEntries, &list.badLine,
                    [&](std::int32_t seconds, std::string_view artist, std::string_view title,
                        std::string path, bool plain) {
                        list.entries.push_back({std::string(artist), std::string(title),
                                                std::move(path), seconds * 1000, plain});
                    });
    return list;
}

std::vector<M3uEntry> parseM3uEntries(std::string_view fileBytes, std::string_view playlistPath) {
    std::vector<M3uEntry> entries = parseM3uList(fileBytes, playlistPath).entries;
    for (M3uEntry& entry : entries) {
        if (entry.plain) {
            const std::string name = media::DisplayName(entry.path);
            std::string_view artist;
            std::string_view title;
            splitDisplayName(name, artist, title);
            entry.artist = firstChars(artist, kMaxNameChars);
            entry.title = firstChars(title, kMaxNameChars);
        }
    }
    return entries;
}

bool isUtf8Playlist(std::string_view playlistPath) {
    return base::asciiLower(base::extensionOf(playlistPath)) == ".m3u8";
}

std::string m3uBadLineMessage(std::string_view path, const M3uBadLine& bad) {
    // A binary file's "line" can be long and unreadable: enough of it to recognise.
    const std::string_view shown = firstChars(bad.text, 80);
    return "Плейлист \"" + std::string(path) + "\": строка " + std::to_string(bad.number) +
           " не является ни путём к файлу, ни строкой #EXTINF:\r\n" + std::string(shown);
}

std::int64_t parseM3uDuration(std::string_view fileBytes) {
    std::string text;
    std::vector<std::string_view> lines;
    if (!headerLines(fileBytes, text, lines)) {
        return 0;
    }
    std::int64_t total = 0;
    std::size_t entries = 0;
    for (std::size_t i = 1; i < lines.size() && entries < kM3uMaxEntries; ++i) {
        const std::size_t at = lines[i].find(kInfo);
        if (at == std::string_view::npos) {
            continue;
        }
        std::string_view rest = lines[i].substr(at + kInfo.size());
        total += takeSeconds(rest);
        ++entries;
        ++i;  // the path line
    }
    return total;
}

std::size_t ReadM3u(const std::string& path, std::span<M3uRecord> buffer,
                    base::UserMessages& messages) {
    if (!fileExists(path)) {
        messages.showMessage(m3uNotFoundMessage(path), "Error", base::MessageIcon::Error);
        return 0;
    }
    std::string bytes;
    if (!readStoredFile(path, bytes)) {
        return 0;
    }
    M3uBadLine bad;
    forEachM3uEntry(bytes, path, kM3uMaxEntries, &bad, [](auto&&...) {});
    if (bad.number != 0) {
        messages.showMessage(m3uBadLineMessage(path, bad), "Error", base::MessageIcon::Error);
        return 0;
    }
    return parseM3u(bytes, path, buffer);
}

std::int64_t ReadM3uDuration(const std::string& path, base::UserMessages& messages) {
    if (!fileExists(path)) {
        messages.showMessage(m3uNotFoundMessage(path), "Error", base::MessageIcon::Error);
        return 0;
    }
    std::string bytes;
    if (!readStoredFile(path, bytes)) {
        return 0;
    }
    return parseM3uDuration(bytes);
}

}  // namespace noctiva::playlists
