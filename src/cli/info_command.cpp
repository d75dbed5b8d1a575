// noctiva-cli info: what the lists and the tag editor show of audio files.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_system.hpp"
#include "audio/loudness_meter.hpp"
#include "base/json_string.hpp"
#include "base/utf8.hpp"
#include "cli/command.hpp"
#include "media/file_info.hpp"
#include "media/probe_duration.hpp"
#include "media/text_fields.hpp"
#include "media/time_format.hpp"

namespace noctiva::cli {

namespace {

// One file's results, as both output forms print them; loudness stays empty unless MeasureLoudness
// reports Ok.
struct FileRow {
    std::string path;
    std::string displayName;
    std::uint32_t durationMs = 0;
    std::string timeText;
    bool tagFound = false;
    std::string description;
    std::string title, artist, album, year, comment, genre;
    std::optional<audio::LoudnessMeasure> loudness;  // none when the file cannot be decoded
};

// One decimal, as meters show it; a silent track has no loudness at all.
std::string decibels(double value) {
    // A non-finite value, as for a silent track, is shown as -inf in the table.
    if (!std::isfinite(value)) {
        return "-inf";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

// JSON has no infinity, so an unmeasured file or a non-finite value becomes null; peak selects the
// true-peak value instead of the integrated loudness.
std::string jsonDecibels(const std::optional<audio::LoudnessMeasure>& m, bool peak) {
    if (!m) {
        return "null";
    }
    const double value = peak ? m->truePeakDbtp : m->lufs;
    return std::isfinite(value) ? decibels(value) : "null";
}

// "-14.2 LUFS, true peak -0.8 dBTP", or "" when the file was not measured.
std::string loudnessText(const std::optional<audio::LoudnessMeasure>& m) {
    if (!m) {
        return {};
    }
    return decibels(m->lufs) + " LUFS, true peak " + decibels(m->truePeakDbtp) + " dBTP";
}

FileRow describe(audio::AudioSystem& audio, const std::string& path, const std::string& cdDevice) {
    FileRow row;
    row.path = path;
    media::TagRecord record;
    // ReadFileInfo fills record and the description and returns whether a tag was found, which
    // displayNameOf then takes into account for the name.
    row.tagFound = media::ReadFileInfo(path, record, row.description);
    row.displayName = media::displayNameOf(path, row.tagFound, record);
    // The CD device is passed along so that TrackNN.cda names can be probed; FormatDuration turns
    // the milliseconds into the shown time text.
    row.durationMs = media::ProbeDuration(audio, path, cdDevice);
    row.timeText = media::FormatDuration(row.durationMs);
    row.title = record.titleText();
    row.artist = record.artistText();
    row.album = record.albumText();
    row.year = record.yearText();
    row.comment = record.commentText();
    row.genre = record.genreText();
    // The file is read again here for the loudness; any status other than Ok only leaves the field
    // empty and never fails the command.
    const audio::LoudnessResult measured = audio::MeasureLoudness(path);
    if (measured.status == audio::MeasureStatus::Ok) {
        row.loudness = measured.measure;
    }
    return row;
}

void printJson(const std::vector<FileRow>& rows) {
    std::string out = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FileRow& r = rows[i];
        // Entries are joined by a comma and a newline; with no rows the output is just [].
        out += i == 0 ? "\n" : ",\n";
        out += "  {\"path\": " + base::JsonString(r.path) +
               ", \"display_name\": " + base::JsonString(r.displayName) +
               ", \"duration_ms\": " + std::to_string(r.durationMs) +
               ", \"time_text\": " + base::JsonString(r.timeText) +
               ", \"tag_found\": " + (r.tagFound ? "true" : "false") +
               ", \"description\": " + base::JsonString(r.description) +
               ", \"title\": " + base::JsonString(r.title) +
               ", \"artist\": " + base::JsonString(r.artist) +
               ", \"album\": " + base::JsonString(r.album) +
               ", \"year\": " + base::JsonString(r.year) +
               ", \"comment\": " + base::JsonString(r.comment) +
               ", \"genre\": " + base::JsonString(r.genre) +
               ", \"loudness_lufs\": " + jsonDecibels(r.loudness, false) +
               ", \"true_peak_dbtp\": " + jsonDecibels(r.loudness, true) + "}";
    }
    out += rows.empty() ? "]\n" : "\n]\n";
    std::fputs(out.c_str(), stdout);
}

// Width on a terminal, counted in characters.
std::size_t widthOf(std::string_view utf8) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "é" is two bytes but
    // counts as one; every character counts as one column.
    std::size_t n = 0;
    for (char c : utf8) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

void printTable(const std::vector<FileRow>& rows) {
    std::vector<std::vector<std::string>> cells = {{"NAME", "TIME", "MS", "TAG", "DESCRIPTION",
                                                    "TITLE", "ARTIST", "ALBUM", "YEAR", "COMMENT",
                                                    "GENRE", "LOUDNESS", "PATH"}};
    for (const auto& r : rows) {
        // Name and path pass through withMalformedReplaced, so malformed bytes in them are
        // replaced before they are measured and printed.
        cells.push_back({base::withMalformedReplaced(r.displayName), r.timeText,
                         std::to_string(r.durationMs), r.tagFound ? "yes" : "no", r.description,
                         r.title, r.artist, r.album, r.year, r.comment, r.genre,
                         loudnessText(r.loudness), base::withMalformedReplaced(r.path)});
    }
    // Each column is as wide as its widest cell, header included.
    std::vector<std::size_t> widths(cells[0].size(), 0);
    for (const auto& line : cells) {
        for (std::size_t c = 0; c < line.size(); ++c) {
            widths[c] = std::max(widths[c], widthOf(line[c]));
        }
    }
    for (const auto& line : cells) {
        std::string out;
        for (std::size_t c = 0; c < line.size(); ++c) {
            out += line[c];
            if (c + 1 < line.size()) {
                // Pads each cell to its column width plus two spaces; the last column, the path,
                // is left unpadded so no line carries trailing blanks.
                out.append(widths[c] - widthOf(line[c]) + 2, ' ');
            }
        }
        out += "\n";
        std::fputs(out.c_str(), stdout);
    }
}

}  // namespace

int runInfo(const CommandArgs& args) {
    bool json = false;
    std::string cdDevice = media::kDefaultCdDevice;
    std::vector<std::string> files;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--" every argument is a file, even one starting with a dash.
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--json") {
            json = true;
        } else if (options && a == "--cd-device") {
            if (i + 1 == args.size()) {
                std::fprintf(stderr, "noctiva-cli info: --cd-device needs a device path\n");
                return 2;
            }
            // The value is the next argument, which the loop then skips.
            cdDevice = args[++i];
        } else if (options && a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "noctiva-cli info: unknown option '%s'\n", a.c_str());
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: noctiva-cli info [--json] [--cd-device DEV] FILE...\n");
        return 2;
    }
    audio::AudioSystem audio;  // decode-only streams: no sound device is opened
    std::vector<FileRow> rows;
    rows.reserve(files.size());
    // Files are described in the order given; describe always yields a row, so an unreadable file
    // still appears and the exit code stays 0.
    for (const auto& f : files) {
        rows.push_back(describe(audio, f, cdDevice));
    }
    if (json) {
        printJson(rows);
    } else {
        printTable(rows);
    }
    return 0;
}

}  // namespace noctiva::cli
