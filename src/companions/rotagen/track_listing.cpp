/*
 * Reads a track library from a tab-separated text listing instead of a database. parseTrackListing
 * splits the text into lines and drops a leading UTF-8 byte-order mark, each line's trailing
 * carriage return, empty lines and "#" lines. Each remaining line becomes one vault::TrackRecord.
 * readTrackListing loads the whole file before parsing it, so a read fault and a parse fault both
 * arrive as std::runtime_error.
 */
#include "companions/rotagen/track_listing.hpp"

#include <charconv>

#include "base/atomic_file.hpp"

namespace noctiva::companions::rotagen {

std::vector<vault::TrackRecord> parseTrackListing(std::string_view text) {
    // A spreadsheet saves "UTF-8 with BOM": the mark is not part of the first path.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::vector<vault::TrackRecord> tracks;
    int line = 0;
    std::size_t pos = 0;
    // The loop stops at pos == size, so a final newline adds no extra line.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view row = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        if (!row.empty() && row.back() == '\r') {
            row.remove_suffix(1);
        }
        if (row.empty() || row.front() == '#') {
            continue;
        }
        // When tab is npos, tab - start is a huge count that substr clamps to the rest of the row,
        // so the last column needs no special case. "a\t\tb" gives three columns, the middle one
        // empty.
        std::vector<std::string_view> columns;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = row.find('\t', start);
            columns.push_back(row.substr(start, tab - start));
            if (tab == std::string_view::npos) {
                break;
            }
            start = tab + 1;
        }
        const std::string where = "строка " + std::to_string(line) + ": ";
        // Only the count of seven is checked, and the text columns may be empty. A trailing tab
        // makes an eighth, empty column, so that line fails.
        if (columns.size() != 7) {
            throw std::runtime_error(where + "ожидается 7 столбцов через табуляцию, а их " +
                                     std::to_string(columns.size()));
        }
        if (columns[0].empty()) {
            throw std::runtime_error(where + "нет пути к файлу");
        }
        // The duration must be a plain non-negative decimal number of whole seconds, at most one
        // week (604,800 s). "213" becomes 213,000 ms, while "3:33" and "213.5" are refused.
        std::int64_t seconds = 0;
        const std::string_view d = columns[6];
        const auto [ptr, ec] = std::from_chars(d.data(), d.data() + d.size(), seconds);
        if (d.empty() || ec != std::errc() || ptr != d.data() + d.size() || seconds < 0 ||
            seconds > std::int64_t{24} * 3600 * 7) {
            throw std::runtime_error(where + "длительность «" + std::string(d) +
                                     "» — не число секунд");
        }
        vault::TrackRecord track;
        track.path = columns[0];
        track.artist = columns[1];
        track.title = columns[2];
        track.genre = columns[3];
        // The year is kept as the column's text and is not checked.
        track.year = columns[4];
        track.comment = columns[5];
        track.durationMs = seconds * 1000;
        tracks.push_back(std::move(track));
    }
    return tracks;
}

std::vector<vault::TrackRecord> readTrackListing(const std::string& path) {
    std::string text;
    if (!base::readWholeFile(path, text)) {
        throw std::runtime_error("не удалось прочитать " + path);
    }
    return parseTrackListing(text);
}

}  // namespace noctiva::companions::rotagen
