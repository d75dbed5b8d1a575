// noctiva-cli m3u [--json] FILE: shows a playlist as the player reads it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/atomic_file.hpp"
#include "base/json_string.hpp"
#include "base/user_messages.hpp"
#include "cli/absolute_path.hpp"
#include "cli/command.hpp"
#include "cli/console_messages.hpp"
#include "playlists/m3u_reader.hpp"

namespace noctiva::cli {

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

    // Entry paths relative to the playlist are made absolute from its folder, so the playlist's
    // own path is made absolute first.
    path = absolutePath(path);
    // A file that is there but cannot be read is no empty playlist: say why.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            ConsoleMessages messages;
            messages.showMessage(playlists::m3uNotFoundMessage(path), "Error",
                                 base::MessageIcon::Error);
        } else {
            std::fprintf(stderr, "noctiva-cli m3u: %s: %s\n", path.c_str(), std::strerror(errno));
        }
        return 1;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "noctiva-cli m3u: %s: not a regular file\n", path.c_str());
        return 1;
    }
    std::string bytes;
    errno = 0;
    if (!base::readWholeFile(path, bytes)) {
        std::fprintf(stderr, "noctiva-cli m3u: %s: %s\n", path.c_str(),
                     std::strerror(errno != 0 ? errno : EIO));
        return 1;
    }
    const std::vector<playlists::M3uEntry> entries = playlists::parseM3uEntries(bytes, path);
    const std::size_t count = entries.size();
    const std::int64_t totalSeconds = playlists::parseM3uDuration(bytes);

    std::string out;
    if (json) {
        out = "{\"entries\": [";
        for (std::size_t i = 0; i < count; ++i) {
            const auto& r = entries[i];
            out += i == 0 ? "\n" : ",\n";
            out += "  {\"artist\": " + base::JsonString(r.artist) +
                   ", \"title\": " + base::JsonString(r.title) +
                   ", \"path\": " + base::JsonString(r.path) +
                   ", \"duration_ms\": " + std::to_string(r.durationMs) + "}";
        }
        out += count > 0 ? "\n], " : "], ";
        out += "\"total_seconds\": " + std::to_string(totalSeconds) + "}\n";
    } else {
        // One line an entry, fields separated by tabs, so trailing blanks stay visible to tools.
        for (std::size_t i = 0; i < count; ++i) {
            const auto& r = entries[i];
            out += std::to_string(i + 1) + "\t" + r.artist + "\t" + r.title + "\t" + r.path + "\t" +
                   std::to_string(r.durationMs) + "\n";
        }
        out += "total_seconds\t" + std::to_string(totalSeconds) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace noctiva::cli
