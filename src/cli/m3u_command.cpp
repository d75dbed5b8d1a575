// noctiva-cli m3u [--json] FILE: shows a playlist as the player reads it.
#include <cstdio>
#include <string>
#include <vector>

#include "base/user_messages.hpp"
#include "cli/command.hpp"
#include "cli/console_messages.hpp"
#include "cli/json_text.hpp"
#include "playlists/m3u_reader.hpp"

namespace noctiva::cli {

namespace {

// The reader's messages go to standard error.

}  // namespace

int runM3u(const CommandArgs& args) {
    bool json = false;
    std::string path;
    for (const auto& arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (path.empty() && !(arg.size() > 1 && arg[0] == '-')) {
            path = arg;
        } else {
            path.clear();
            break;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: noctiva-cli m3u [--json] FILE\n");
        return 2;
    }

    ConsoleMessages messages;
    std::vector<playlists::M3uRecord> buffer(playlists::kM3uMaxEntries);
    const std::size_t count = playlists::ReadM3u(path, buffer, messages);
    if (messages.Shown() > 0) {
        return 1;
    }
    const std::int64_t totalSeconds = playlists::ReadM3uDuration(path, messages);

    std::string out;
    if (json) {
        out = "{\"entries\": [";
        for (std::size_t i = 0; i < count; ++i) {
            const auto& r = buffer[i];
            out += i == 0 ? "\n" : ",\n";
            out += "  {\"artist\": " + JsonString(playlists::fieldText(r.Artist)) +
                   ", \"title\": " + JsonString(playlists::fieldText(r.Title)) +
                   ", \"path\": " + JsonString(playlists::fieldText(r.Path)) +
                   ", \"duration_ms\": " + std::to_string(r.DurationMs) + "}";
        }
        out += count > 0 ? "\n], " : "], ";
        out += "\"total_seconds\": " + std::to_string(totalSeconds) + "}\n";
    } else {
        // One line an entry, fields separated by tabs, so trailing blanks stay visible to tools.
        for (std::size_t i = 0; i < count; ++i) {
            const auto& r = buffer[i];
            out += std::to_string(i + 1) + "\t" + playlists::fieldText(r.Artist) + "\t" +
                   playlists::fieldText(r.Title) + "\t" + playlists::fieldText(r.Path) + "\t" +
                   std::to_string(r.DurationMs) + "\n";
        }
        out += "total_seconds\t" + std::to_string(totalSeconds) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace noctiva::cli
