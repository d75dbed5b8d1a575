#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "cli/command.hpp"

namespace noctiva::cli {

// A --mix or --fade given on the command line: it overrides the profile's point.
struct PointOverride {
    int category = 1;   // 1 music, 2 advert, 3 jingle
    bool fade = false;  // the auto-fade point, else the mix point
    float seconds = 0;  // 0 switches the point off
};

// The options that render and play share, and render's own.
struct PlayoutCommandOptions {
    std::string home;     // the data folder, ending in "/"; empty: the default one
    std::string profile;  // a .prf file to load, or empty
    std::optional<int> rate;
    std::vector<PointOverride> points;
    bool repeatList = false;
    bool shuffle = false;
    std::optional<std::uint32_t> seed;
    std::string playlist;
    // The folder "NowPlaying.json" and "NowPlaying.txt" are written to at each start; empty:
    // none are written.
    std::string nowPlaying;
    // --loudness TARGET: every track brought to TARGET LUFS (the profile's setting otherwise)
    std::optional<double> loudnessTarget;
    // The air outputs: on the command line they switch the stream or the logger on whatever
    // "system.ini" says, and replace its settings.
    std::string streamUrl;           // icecast://[user@]host[:port]/mount
    std::string streamPasswordFile;  // the password's file (first line)
    std::string streamCodec;         // mp3, vorbis, opus
    std::optional<int> streamBitrate;
    std::string loggerFolder;
    std::string loggerCodec;  // vorbis, mp3
    std::optional<int> loggerKeepDays;
    bool noStream = false;
    bool noLogger = false;
    // render only
    std::optional<base::LocalTime> start;
    std::optional<double> maxSeconds;
    std::string output;
};

enum class PlayoutCommand { Render, Play };

// The usage line of the command (without "noctiva-cli ").
std::string PlayoutUsage(PlayoutCommand command);

// Reads the arguments; returns an empty text on success, else what is wrong with them.
std::string ParsePlayoutOptions(const CommandArgs& args, PlayoutCommand command,
                                PlayoutCommandOptions& out);

}  // namespace noctiva::cli
