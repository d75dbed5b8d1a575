// noctiva-cli: the player's core without a window.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/version.hpp"
#include "cli/command.hpp"

namespace {

struct Command {
    const char* name;
    int (*run)(const noctiva::cli::CommandArgs&);
    const char* usage;
};

// Commands appear here as they are built.
constexpr Command kCommands[] = {
    {"version", nullptr, "version"},
    {"m3u", noctiva::cli::runM3u, "m3u [--json] FILE"},
    {"info", noctiva::cli::runInfo, "info [--json] [--cd-device DEV] FILE..."},
    {"tag", noctiva::cli::runTag,
     "tag [--title T] [--artist A] [--album A] [--year Y] [--comment C] [--genre NAME|none] "
     "[--remove] FILE..."},
    {"render", noctiva::cli::runRender,
     "render [--home DIR] [--profile FILE.prf] [--rate HZ] [--mix CAT=SEC]... [--fade CAT=SEC]... "
     "[--repeat-list] [--shuffle --seed N] [--loudness LUFS] [--start \"YYYY-MM-DD HH:MM:SS\"] "
     "[--max-seconds S] -o "
     "OUT.wav "
     "PLAYLIST.m3u"},
    {"play", noctiva::cli::runPlay,
     "play [--home DIR] [--profile FILE.prf] [--rate HZ] [--mix CAT=SEC]... [--fade CAT=SEC]... "
     "[--repeat-list] [--shuffle --seed N] [--loudness LUFS] PLAYLIST.m3u"},
};

int usage() {
    std::fprintf(stderr, "usage: noctiva-cli COMMAND [ARGS...]\ncommands:\n");
    for (const auto& c : kCommands) {
        std::fprintf(stderr, "  %s\n", c.usage);
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string_view name = argv[1];
    for (const auto& c : kCommands) {
        if (name != c.name) {
            continue;
        }
        if (c.run == nullptr) {
            std::printf("noctiva-cli %s\n", noctiva::base::kVersionText);
            return 0;
        }
        return c.run(noctiva::cli::CommandArgs(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "noctiva-cli: unknown command '%s'\n", argv[1]);
    return usage();
}
