/*
 * Holds the static table of noctiva-cli's commands and builds the help texts from it. main looks a
 * command up by name with FindCommand, checks AsksForHelp on its arguments, then either prints
 * CommandHelp or calls the entry's run function. ProgramHelp lists every entry's name and summary
 * in table order. The render and play entries share the option text kPlayoutOptions and the event
 * note kEvents, which CommandHelp wraps around their own details because isPlayout recognises
 * those two entries by name.
 */
#include "cli/command_table.hpp"

#include <string>

namespace noctiva::cli {

namespace {

// Options common to render and play. CommandHelp puts them between the summary and the entry's own
// details, so the details of those two entries list only the options the other lacks.
constexpr std::string_view kPlayoutOptions =
    "  --home DIR            the data folder (default: $NOCTIVA_HOME, else\n"
    "                        ~/.local/share/Mixtorra/)\n"
    "  --profile FILE.prf    load this profile (mix and fade points, effects, switches);\n"
    "                        without it the built-in defaults apply\n"
    "  --rate HZ             output sample rate, 8000 to 192000\n"
    "  --mix CAT=SEC         mix point of a category (music, advert, jingle), 0 to 10 s;\n"
    "                        0 switches it off; may be repeated\n"
    "  --fade CAT=SEC        auto-fade point of a category, as --mix\n"
    "  --repeat-list         start the list again after its last entry\n"
    "  --shuffle             play the list in random order (not with --repeat-list)\n"
    "  --seed N              the random order's seed, 1 to 4294967295\n"
    "  --now-playing DIR     write NowPlaying.json and NowPlaying.txt there at each start\n"
    "  --loudness LUFS       play every track at this loudness, -30 to -10 (EBU R128)\n"
    "  --logger DIR          record the air into one file per hour in DIR\n"
    "  --logger-codec C      the logger's format: vorbis (default) or mp3\n";

// Appended only to the help of render and play, after their details, as its last part.
constexpr std::string_view kEvents =
    "Every event of the air (start, fade, end, stop, skip, schedule, silence, jingle, fail)\n"
    "is printed on standard output as one JSON line with the output time of its first "
    "sample.\n";

// Commands appear here as they are built.
constexpr CommandEntry kCommands[] = {
    {"version", nullptr, "version", "print the program's version", ""},
    {"m3u", runM3u, "m3u [--json] FILE", "show a playlist as the player reads it",
     "  --json                print the entries as a JSON array\n"
     "Entry paths relative to the playlist are shown made absolute from its folder.\n"},
    {"info", runInfo, "info [--json] [--cd-device DEV] FILE...",
     "show the display name, duration, tag and format of audio files",
     "  --json                print one JSON object per file\n"
     "  --cd-device DEV       the CD drive or .cue image that TrackNN.cda names refer to\n"
     "                        (default: CDDevice in system.ini, else /dev/cdrom)\n"
     "A file that cannot be read is listed with the duration ??:??.\n"},
    {"tag", runTag,
     "tag [--title T] [--artist A] [--album A] [--year Y] [--comment C] [--genre NAME|none] "
     "[--remove] FILE...",
     "write or remove the tags of many files at once",
     "  --title, --artist, --album, --year, --comment TEXT\n"
     "                        set that field; fields not given are kept\n"
     "  --genre NAME|none     set the genre by its name, or remove it\n"
     "  --remove              remove the tag (not with field values)\n"
     "MP3 and WAV files get an ID3v1 tag, Ogg Vorbis files their comments. The exit code\n"
     "is 1 when a file could not be written; the other files are still written.\n"},
    {"render", runRender,
     "render [--home DIR] [--profile FILE.prf] [--rate HZ] [--mix CAT=SEC]... [--fade CAT=SEC]... "
     "[--repeat-list] [--shuffle --seed N] [--now-playing DIR] [--loudness LUFS] "
     "[--logger DIR [--logger-codec vorbis|mp3]] [--start \"YYYY-MM-DD HH:MM:SS\"] "
     "[--max-seconds S] -o OUT.wav PLAYLIST.m3u",
     "play a playlist offline, faster than real time, into a WAV file",
     "  -o OUT.wav            the WAV file to write (32-bit float)\n"
     "  --start \"YYYY-MM-DD HH:MM:SS\"\n"
     "                        the local time the render starts at (for the schedule)\n"
     "  --max-seconds S       stop after S seconds of output\n"},
    {"play", runPlay,
     "play [--home DIR] [--profile FILE.prf] [--rate HZ] [--mix CAT=SEC]... [--fade CAT=SEC]... "
     "[--repeat-list] [--shuffle --seed N] [--now-playing DIR] [--loudness LUFS] "
     "[--stream icecast://[USER@]HOST[:PORT]/MOUNT --stream-password-file FILE] "
     "[--stream-codec mp3|vorbis|opus] [--stream-bitrate KBPS] [--no-stream] [--logger DIR] "
     "[--logger-codec vorbis|mp3] [--logger-keep-days N] [--no-logger] PLAYLIST.m3u",
     "play a playlist on the sound device in real time, without a window",
     "  --stream URL          send the air to an Icecast server's mount\n"
     "  --stream-password-file FILE\n"
     "                        the server's password (its first line; never on the command line)\n"
     "  --stream-codec C      mp3 (default), vorbis or opus\n"
     "  --stream-bitrate KBPS 32 to 320\n"
     "  --no-stream, --no-logger\n"
     "                        leave the stream or the logger off whatever system.ini says\n"
     "  --logger-keep-days N  delete logger files older than N days (0 keeps all)\n"
     "SIGINT or SIGTERM stops the air with its fade; a second signal ends at once.\n"},
};

// Matches by name only, so a playout command added under another name would get neither
// kPlayoutOptions nor kEvents in its help.
bool isPlayout(const CommandEntry& command) {
    return command.name == "render" || command.name == "play";
}

}  // namespace

// The span covers the whole array in its order, which is also the order of ProgramHelp's list.
std::span<const CommandEntry> Commands() {
    return kCommands;
}

// Linear search over the table: the first entry with an exactly equal name wins, and an unknown
// name gives nullptr, which main reports as an unknown command.
const CommandEntry* FindCommand(std::string_view name) {
    for (const auto& c : kCommands) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

std::string ProgramHelp() {
    std::string text =
        "usage: noctiva-cli COMMAND [ARGS...]\n"
        "       noctiva-cli COMMAND --help\n"
        "       noctiva-cli --help | --version\n"
        "The player's core without a window: inspect audio files and playlists, write tags,\n"
        "render a playlist offline or play it on the sound device.\n"
        "commands:\n";
    for (const auto& c : kCommands) {
        text += "  ";
        text += c.name;
        // The name is padded to ten columns after the two-space indent: "m3u" (3 characters) gets
        // 7 spaces, so every summary starts in column 12; a name of ten or more characters gets a
        // single space instead.
        text.append(c.name.size() < 10 ? 10 - c.name.size() : 1, ' ');
        text += c.summary;
        text += '\n';
    }
    text +=
        "Exit codes: 0 done, 1 some work failed, 2 bad arguments.\n"
        "See noctiva-cli(1).\n";
    return text;
}

std::string CommandHelp(const CommandEntry& command) {
    std::string text = "usage: noctiva-cli ";
    text += command.usage;
    text += '\n';
    text += command.summary;
    // The summaries carry no final period in the table; it is added here.
    text += ".\n";
    // For render and play the help reads: usage, summary, the shared options, the entry's own
    // details, then the note on event lines.
    if (isPlayout(command)) {
        text += kPlayoutOptions;
    }
    text += command.details;
    if (isPlayout(command)) {
        text += kEvents;
    }
    return text;
}

bool AsksForHelp(const CommandArgs& args) {
    for (const auto& a : args) {
        // Scanning stops at the first "--", so a file named --help after it is an argument: {"--",
        // "-h"} gives false, {"x", "-h"} gives true; only exact matches count.
        if (a == "--") {
            return false;
        }
        if (a == "--help" || a == "-h") {
            return true;
        }
    }
    return false;
}

}  // namespace noctiva::cli
