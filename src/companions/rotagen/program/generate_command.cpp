/*
 * Runs the command-line generate mode: it parses the options, reads and parses the rules file,
 * loads the library, generates the list and then delivers it. Options are read in one pass into an
 * Options record whose defaults match the usage text, and conflicting combinations are checked
 * only after every argument is read. The list goes to the running player, to a file or to standard
 * output. The log and all errors go to the error stream. Exit code 2 marks a command-line mistake
 * and 1 any other failure.
 */
#include "companions/rotagen/program/generate_command.hpp"

#include <charconv>
#include <optional>
#include <string_view>

#include "base/atomic_file.hpp"
#include "base/data_folder.hpp"
#include "companions/ports/messages.hpp"
#include "companions/ports/port.hpp"
#include "companions/rotagen/generator.hpp"
#include "companions/rotagen/list_output.hpp"
#include "companions/rotagen/program/library_loading.hpp"
#include "companions/rotagen/track_listing.hpp"
#include "media/time_format.hpp"
#include "playlists/m3u_writer.hpp"
#include "playlists/stored_text.hpp"

namespace noctiva::companions::rotagen {

namespace {

// Parses the whole of text as a decimal Int within [low, high]. A leading plus or space, trailing
// characters, overflow or an out-of-range value all give nullopt. For example, with a range of
// 1..168, "168" passes, while "169" and "12x" do not.
template <typename Int>
std::optional<Int> number(std::string_view text, Int low, Int high) {
    Int value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

// "HH:MM" as milliseconds of the day.
std::optional<std::int64_t> timeOfDay(std::string_view text) {
    // Requires exactly two digits on each side of the colon. "07:30" gives (7 × 60 + 30) × 60 000
    // = 27 000 000 ms, while "7:30" and "24:00" are refused.
    if (text.size() != 5 || text[2] != ':') {
        return std::nullopt;
    }
    const auto h = number<int>(text.substr(0, 2), 0, 23);
    const auto m = number<int>(text.substr(3, 2), 0, 59);
    if (!h || !m) {
        return std::nullopt;
    }
    return (std::int64_t{*h} * 60 + *m) * 60'000;
}

struct Options {
    std::string db;
    std::string tracks;
    std::string rules;
    std::string output;
    bool toPlayer = false;
    // The defaults are a full day from midnight with seed 1, as the help text states.
    GenerateOptions generate{.hours = 24, .seed = 1, .startOfDayMs = 0};
};

// Exit code 2 separates command-line mistakes from the runtime failures that return 1.
int usageError(std::FILE* err, const std::string& what) {
    std::fprintf(err, "rotagen: %s\nusage: %s\n", what.c_str(), kGenerateUsage);
    return 2;
}

// Writes the list as the running player's stack and tells it to load it into Master.
int handToPlayer(const GeneratedList& list, std::FILE* err) {
    try {
        const ports::PortFolder folder = ports::PortFolder::forUser();
        // The player is looked up first, so nothing is written when it is not running.
        const auto player = ports::findPort(folder, kPlayerClass);
        if (!player) {
            std::fprintf(err, "rotagen: плеер не запущен: список не передан\n");
            return 1;
        }
        const std::string dataFolder = base::defaultDataFolder();
        if (const std::string error = writeStack(dataFolder, list); !error.empty()) {
            std::fprintf(err, "rotagen: %s\n", error.c_str());
            return 1;
        }
        // The stack is written before the message is sent, so the player loads a complete file. A
        // failed send leaves that file in place.
        if (!ports::sendMessage(folder, *player, {ports::MSG_LOAD_STACK, 0, 0})) {
            std::fprintf(err, "rotagen: плеер не ответил: список записан в %s, но не загружен\n",
                         stackPath(dataFolder).c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(err, "rotagen: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int runGenerate(std::span<char* const> args, std::FILE* out, std::FILE* err) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--to-player") {
            o.toPlayer = true;
            continue;
        }
        // Every argument except --to-player takes the next one as its value. This is checked
        // before the name is recognized, so any such name in last position is reported as lacking
        // a value. A repeated option keeps its last value.
        if (i + 1 >= args.size()) {
            return usageError(err, "«" + std::string(arg) + "» without a value");
        }
        const std::string_view value = args[++i];
        if (arg == "--db") {
            o.db = value;
        } else if (arg == "--tracks") {
            o.tracks = value;
        } else if (arg == "--rules") {
            o.rules = value;
        } else if (arg == "-o") {
            o.output = value;
        } else if (arg == "--hours") {
            const auto hours = number<int>(value, 1, 24 * 7);
            if (!hours) {
                return usageError(err, "--hours takes a whole number from 1 to 168");
            }
            o.generate.hours = *hours;
        } else if (arg == "--seed") {
            // The full uint64 range is accepted, and from_chars refuses a minus sign for an
            // unsigned type.
            const auto seed = number<std::uint64_t>(value, 0, UINT64_MAX);
            if (!seed) {
                return usageError(err, "--seed takes a whole number");
            }
            o.generate.seed = *seed;
        } else if (arg == "--start") {
            const auto start = timeOfDay(value);
            if (!start) {
                return usageError(err, "--start takes a time of day as HH:MM");
            }
            o.generate.startOfDayMs = *start;
        } else {
            return usageError(err, "unknown option «" + std::string(arg) + "»");
        }
    }
    if (o.rules.empty()) {
        return usageError(err, "--rules FILE is required");
    }
    // These checks run after parsing, so they hold whatever order the options were given in.
    if (o.toPlayer && !o.output.empty()) {
        return usageError(err, "give either -o or --to-player, not both");
    }
    if (!o.db.empty() && !o.tracks.empty()) {
        return usageError(err, "give either --db or --tracks, not both");
    }

    Rotation rotation;
    std::vector<vault::TrackRecord> library;
    try {
        std::string text;
        if (!base::readWholeFile(o.rules, text)) {
            std::fprintf(err, "rotagen: не удалось прочитать правила «%s»\n", o.rules.c_str());
            return 1;
        }
        try {
            rotation = parseRotation(text);
        } catch (const RulesError& e) {
            std::fprintf(err, "rotagen: %s: %s\n", o.rules.c_str(), e.what());
            return 1;
        }
        // --tracks reads a listing directly. Otherwise the database given by --db, or the default
        // one under the data folder, goes through loadLibrary, which also accepts a .tsv name.
        library =
            o.tracks.empty()
                ? loadLibrary(o.db.empty() ? defaultDatabasePath(base::defaultDataFolder()) : o.db)
                : readTrackListing(o.tracks);
    } catch (const std::exception& e) {
        std::fprintf(err, "rotagen: %s\n", e.what());
        return 1;
    }

    // The generator's log lines are printed before the result is judged, so the operator sees them
    // even when the list turns out empty.
    const GeneratedList list = generateList(rotation, library, o.generate);
    for (const auto& line : list.log) {
        std::fprintf(err, "rotagen: %s\n", line.c_str());
    }
    if (list.items.empty()) {
        // An empty list is no list: handed over it would leave the air with nothing to play.
        const std::string why =
            library.empty()
                ? "в библиотеке нет ни одной дорожки"
                : "ни одна дорожка библиотеки не подходит под правила «" + o.rules + "»";
        std::fprintf(err, "rotagen: %s: список не составлен, ничего не записано\n", why.c_str());
        return 1;
    }
    if (o.toPlayer) {
        return handToPlayer(list, err);
    }
    if (o.output.empty()) {
        const std::string bytes = playlists::storedBytes(playlists::m3uText(playlistEntries(list)));
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        // A failed flush of standard output becomes exit code 1.
        return std::fflush(out) == 0 ? 0 : 1;
    }
    if (const std::string error = writeListFile(o.output, list); !error.empty()) {
        std::fprintf(err, "rotagen: %s\n", error.c_str());
        return 1;
    }
    // The hours are part of the log: standard output may be the list itself ("-o -").
    for (std::size_t h = 0; h < list.hours.size(); ++h) {
        const PlannedHour& hour = list.hours[h];
        // Each hour line gives its number counted from 1, its start as clock time offset by
        // --start, its item count and its length.
        std::fprintf(err, "rotagen: час %zu\t%s\t%zu\t%s\n", h + 1,
                     clockText(o.generate.startOfDayMs + hour.startMs).c_str(), hour.count,
                     media::FormatLongDuration(static_cast<std::uint32_t>(hour.lengthMs)).c_str());
    }
    return 0;
}

}  // namespace noctiva::companions::rotagen
