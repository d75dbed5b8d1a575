/*
 * Turns the argument list of the render and play commands into a PlayoutCommandOptions, returning
 * an empty text on success or the first problem found. ParsePlayoutOptions walks the arguments
 * once. An option that takes a value consumes the next argument and offers it first to
 * parseAirOption for the stream and logger options, then to its own branch, which checks it with
 * parseDouble, parseInteger, parseStart or parsePoint. Switches set booleans, and the one argument
 * that is not an option becomes the playlist. Rules that involve several options are checked only
 * after the loop.
 */
#include "cli/playout_options.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "broadcast/audio_encoder.hpp"
#include "broadcast/icecast_stream.hpp"
#include "cli/command_table.hpp"
#include "config/profile.hpp"

namespace noctiva::cli {

namespace {

// The cross-fade tab's spin edits go from 0 to 10 seconds.
constexpr double kMaxPointSeconds = 10.0;

// Leading whitespace is rejected here because strtod would skip it. After that the whole text must
// be consumed with no range error and a finite result, so "inf", "nan" and "1.5s" all fail.
bool parseDouble(const std::string& text, double& value) {
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// The first character must be a digit, which rules out the leading whitespace and the '+' or '-'
// sign that strtoll would accept. The bounds are inclusive: with 32 to 320, "320" passes and "+5"
// fails.
bool parseInteger(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size() && value >= low && value <= high;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Needs exactly "YYYY-MM-DD HH:MM:SS". The length of 19, the %n count and the fixed separator
// positions together pin each field to its width. Years before 1970 are refused, and the day is
// checked against the month's length, so "2023-02-29 12:00:00" fails while "2024-02-29 12:00:00"
// passes.
std::optional<base::LocalTime> parseStart(const std::string& text) {
    base::LocalTime t;
    int consumed = 0;
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour,
                    &t.minute, &t.second, &consumed) != 6 ||
        consumed != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    // February has 28 days here; the leap day is added below.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 1970 || t.month < 1 || t.month > 12 || t.hour > 23 || t.minute > 59 ||
        t.second > 59) {
        return std::nullopt;
    }
    const int days = kDays[t.month - 1] + (t.month == 2 && leapYear(t.year) ? 1 : 0);
    if (t.day < 1 || t.day > days) {
        return std::nullopt;
    }
    return t;
}

// Parses "CAT=SEC" into a PointOverride: --fade sets the auto-fade point and any other option the
// mix point. The category numbers 1 to 3 are the MixTable indices Prepare reads. An override is
// appended rather than merged, so for the same category and kind the last one given wins when
// Prepare applies them in order. Example: "music=2.5" gives category 1 and 2.5 s, and "music=0"
// switches the point off.
std::string parsePoint(const std::string& option, const std::string& value,
                       std::vector<PointOverride>& points) {
    // Splits at the first '=': "music=1=2" leaves "1=2", which parseDouble rejects, and "music="
    // leaves an empty text, which also fails.
    const std::size_t eq = value.find('=');
    std::string bad =
        option + " takes CAT=SEC with CAT music, advert or jingle and SEC 0 to 10: '" + value + "'";
    if (eq == std::string::npos) {
        return bad;
    }
    const std::string category = value.substr(0, eq);
    PointOverride p;
    p.fade = option == "--fade";
    if (category == "music") {
        p.category = 1;
    } else if (category == "advert") {
        p.category = 2;
    } else if (category == "jingle") {
        p.category = 3;
    } else {
        return bad;
    }
    double seconds = 0;
    if (!parseDouble(value.substr(eq + 1), seconds) || seconds < 0 || seconds > kMaxPointSeconds) {
        return bad;
    }
    p.seconds = static_cast<float>(seconds);
    points.push_back(p);
    return {};
}

// The stream's and the logger's options; "-" when `option` is none of them.
std::string parseAirOption(const std::string& option, const std::string& value,
                           PlayoutCommandOptions& out) {
    // Shared by the two integer options below.
    long long number = 0;
    if (option == "--stream") {
        // The URL is parsed only to validate it; the parsed settings are thrown away and the text
        // itself is stored.
        broadcast::StreamSettings check;
        if (std::string error = broadcast::parseStreamUrl(value, check); !error.empty()) {
            return "--stream: " + error;
        }
        out.streamUrl = value;
    } else if (option == "--stream-password-file" || option == "--logger") {
        // An empty path would otherwise pass for "not given".
        if (value.empty()) {
            return option + " needs a value";
        }
        (option == "--logger" ? out.loggerFolder : out.streamPasswordFile) = value;
    } else if (option == "--stream-codec" || option == "--logger-codec") {
        // The stream accepts every codec codecFromName knows; the logger refuses Opus.
        broadcast::Codec codec{};
        if (!broadcast::codecFromName(value, codec) ||
            (option == "--logger-codec" && codec == broadcast::Codec::Opus)) {
            return option +
                   (option == "--logger-codec" ? " takes vorbis or mp3: '"
                                               : " takes mp3, vorbis or opus: '") +
                   value + "'";
        }
        (option == "--logger-codec" ? out.loggerCodec : out.streamCodec) = value;
    } else if (option == "--stream-bitrate") {
        if (!parseInteger(value, 32, 320, number)) {
            return "--stream-bitrate takes 32 to 320 kbit/s: '" + value + "'";
        }
        out.streamBitrate = static_cast<int>(number);
    } else if (option == "--logger-keep-days") {
        if (!parseInteger(value, 0, 36500, number)) {
            return "--logger-keep-days takes a number of days from 0 (keep all): '" + value + "'";
        }
        out.loggerKeepDays = static_cast<int>(number);
    } else {
        // "-" is the sentinel for "not one of these options", which keeps it apart from the empty
        // success text.
        return "-";
    }
    return {};
}

}  // namespace

std::string PlayoutUsage(PlayoutCommand command) {
    // Takes the usage text from the command table entry named "render" or "play".
    return std::string(FindCommand(command == PlayoutCommand::Render ? "render" : "play")->usage);
}

// `out` is not reset first. A repeated option overwrites its earlier value, except --mix and
// --fade, which accumulate.
std::string ParsePlayoutOptions(const CommandArgs& args, PlayoutCommand command,
                                PlayoutCommandOptions& out) {
    const bool render = command == PlayoutCommand::Render;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Which options take a value depends on the command. An option that belongs only to the
        // other command is not matched here and ends as an unknown option, so "--stream" under
        // render is refused.
        const bool takesValue =
            arg == "--home" || arg == "--profile" || arg == "--rate" || arg == "--mix" ||
            arg == "--fade" || arg == "--seed" || arg == "--now-playing" || arg == "--loudness" ||
            arg == "--logger" || arg == "--logger-codec" || arg == "--logger-keep-days" ||
            (!render && (arg == "--stream" || arg == "--stream-password-file" ||
                         arg == "--stream-codec" || arg == "--stream-bitrate")) ||
            (render && (arg == "--start" || arg == "--max-seconds" || arg == "-o"));
        if (takesValue) {
            if (i + 1 >= args.size()) {
                return arg + " needs a value";
            }
            // The next argument is taken as the value even when it starts with '-': "--home
            // --rate" sets home to "--rate".
            const std::string& value = args[++i];
            // parseAirOption handles the stream and logger options; any other text it returns is
            // an error.
            if (const std::string error = parseAirOption(arg, value, out); error != "-") {
                if (!error.empty()) {
                    return error;
                }
            } else if (arg == "--home" || arg == "--profile" || arg == "-o" ||
                       arg == "--now-playing") {
                if (value.empty()) {
                    return arg + " needs a value";
                }
                std::string& target = arg == "--home"          ? out.home
                                      : arg == "--profile"     ? out.profile
                                      : arg == "--now-playing" ? out.nowPlaying
                                                               : out.output;
                target = value;
                // A slash is appended so later paths can be built by concatenation: "/srv/radio"
                // becomes "/srv/radio/". The profile and -o are kept as given.
                if ((arg == "--home" || arg == "--now-playing") && target.back() != '/') {
                    target += '/';
                }
            } else if (arg == "--rate") {
                long long rate = 0;
                // The same bounds PlayoutOutputSettings applies to the rate in system.ini.
                if (!parseInteger(value, 8000, 192000, rate)) {
                    return "--rate takes a sample rate from 8000 to 192000 Hz: '" + value + "'";
                }
                out.rate = static_cast<int>(rate);
            } else if (arg == "--mix" || arg == "--fade") {
                if (std::string error = parsePoint(arg, value, out.points); !error.empty()) {
                    return error;
                }
            } else if (arg == "--seed") {
                long long seed = 0;
                // 0 would mean "from the clock" to the core, which is not what a seed asks for.
                if (!parseInteger(value, 1, 4294967295LL, seed)) {
                    return "--seed takes a number from 1 to 4294967295: '" + value + "'";
                }
                out.seed = static_cast<std::uint32_t>(seed);
            } else if (arg == "--loudness") {
                double target = 0;
                // The bounds come from the profile's own loudness limits.
                if (!parseDouble(value, target) || target < config::kMinLoudnessTarget ||
                    target > config::kMaxLoudnessTarget) {
                    return "--loudness takes a target from " +
                           std::to_string(config::kMinLoudnessTarget) + " to " +
                           std::to_string(config::kMaxLoudnessTarget) + " LUFS: '" + value + "'";
                }
                out.loudnessTarget = target;
            } else if (arg == "--start") {
                out.start = parseStart(value);
                if (!out.start) {
                    return "--start takes a local time \"YYYY-MM-DD HH:MM:SS\": '" + value + "'";
                }
            } else {
                // Only --max-seconds reaches this branch, since every other value-taking option is
                // handled above it.
                double seconds = 0;
                if (!parseDouble(value, seconds) || seconds <= 0 || seconds > 1e9) {
                    return "--max-seconds takes a number of seconds greater than 0: '" + value +
                           "'";
                }
                out.maxSeconds = seconds;
            }
        } else if (!render && arg == "--no-stream") {
            out.noStream = true;
        } else if (!render && arg == "--no-logger") {
            out.noLogger = true;
        } else if (arg == "--repeat-list") {
            out.repeatList = true;
        } else if (arg == "--shuffle") {
            out.shuffle = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + arg + "'";
        } else if (out.playlist.empty()) {
            out.playlist = arg;
        } else {
            return "only one playlist can be given ('" + out.playlist + "', '" + arg + "')";
        }
    }
    // These checks run in this order after all arguments are read, and the first failure is
    // returned.
    if (out.repeatList && out.shuffle) {
        // The two switches exclude each other in the window too.
        return "--repeat-list and --shuffle cannot be used together";
    }
    // A stream URL needs a password file. A password file without a URL is accepted.
    if (!out.streamUrl.empty() && out.streamPasswordFile.empty()) {
        return "--stream needs --stream-password-file FILE";
    }
    if (render && out.output.empty()) {
        return "-o OUT.wav is required";
    }
    if (out.playlist.empty()) {
        return "a playlist is required";
    }
    return {};
}

}  // namespace noctiva::cli
