// rotagen: the playlist generator. Started by the player with the music database's path as its
// one argument it opens its window; `rotagen generate ...` makes a list for scripts.
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include <QApplication>

#include "base/data_folder.hpp"
#include "base/version.hpp"
#include "companions/ports/port_error.hpp"
#include "companions/rotagen/program/generate_command.hpp"
#include "companions/rotagen/program/generator_port.hpp"
#include "companions/rotagen/program/library_loading.hpp"
#include "companions/rotagen/program/rotagen_window.hpp"

namespace {

// Prints the help text with kGenerateUsage substituted for %s. The help option sends it to
// standard output, and an argument error sends it to standard error.
void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: rotagen [DATABASE]\n"
                 "       %s\n"
                 "       rotagen --help | --version\n"
                 "\n"
                 "Without a command rotagen opens its window over the music database DATABASE\n"
                 "(default: the data folder's Database/Vault.dfs). Rotations are the rules files\n"
                 "in the data folder's Rotations/ ($NOCTIVA_HOME, else ~/.local/share/Mixtorra).\n"
                 "generate writes the list as M3U to OUT.m3u, or to standard output without -o;\n"
                 "it makes 24 hours from 00:00 with seed 1 unless told otherwise. The same seed\n"
                 "and library give the same list. --to-player hands it to the running player,\n"
                 "which replaces its Master list with it.\n"
                 "--tracks reads the library from a tab-separated listing instead of a database\n"
                 "(path, artist, title, genre, year, comment, seconds).\n",
                 noctiva::companions::rotagen::kGenerateUsage);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace noctiva::companions::rotagen;
    // argv[0] is the program name, so the arguments start at argv + 1. An argc of zero yields an
    // empty span instead of a negative size.
    const std::span<char* const> args(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    // Only the first argument selects a mode. Help, version and generate all return before any Qt
    // object is created, so these paths need no display.
    if (!args.empty()) {
        const std::string_view first = args[0];
        if (first == "--help" || first == "-h") {
            printUsage(stdout);
            return 0;
        }
        if (first == "--version") {
            std::printf("rotagen %s\n", noctiva::base::kVersionText);
            return 0;
        }
        if (first == "generate") {
            return runGenerate(args.subspan(1), stdout, stderr);
        }
        // Window mode takes at most one argument, the database location, and it must not look like
        // an option. With two or more arguments the second one (argv[2]) is reported, otherwise
        // the first.
        if (first.starts_with("-") || args.size() > 1) {
            std::fprintf(stderr, "rotagen: unexpected argument «%s»\n",
                         argv[args.size() > 1 ? 2 : 1]);
            printUsage(stderr);
            return 2;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("rotagen");
    // The data folder is prepared before the window is built, because the window's constructor
    // reads and writes rotations inside it.
    const std::string dataFolder = noctiva::base::defaultDataFolder();
    noctiva::base::ensureDataFolder(dataFolder);

    std::unique_ptr<GeneratorPort> port;
    QString portFault;
    // Failing to open the port is not fatal. The window is built with a null port, so only the
    // hand-over to the player reports a failure, and the reason is printed once the window exists.
    try {
        port = std::make_unique<GeneratorPort>(noctiva::companions::ports::PortFolder::forUser(),
                                               "Генератор плейлистов");
    } catch (const std::exception& e) {
        portFault = QString::fromUtf8(e.what());
    }
    RotagenWindow window(dataFolder, std::move(port));
    // Without an argument the default database under the data folder is opened. A failure to load
    // it is shown in the window's status line and does not end the program.
    window.openLibrary(args.empty() ? defaultDatabasePath(dataFolder) : std::string(args[0]));
    if (!portFault.isEmpty()) {
        std::fprintf(stderr, "rotagen: no link to the player: %s\n",
                     portFault.toUtf8().constData());
    }
    window.show();
    // The event loop also drives the port's socket notifier, which is how the player's messages
    // arrive.
    return QApplication::exec();
}
