// noctiva-cli: the player's core without a window.
#include <cstdio>
#include <string_view>

#include "base/version.hpp"
#include "cli/command_table.hpp"

namespace {

using noctiva::cli::CommandArgs;

int printVersion() {
    std::printf("noctiva-cli %s\n", noctiva::base::kVersionText);
    return 0;
}

// Help that was asked for is normal output: it goes to standard output with exit code 0.
int printHelp(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return 0;
}

// Wrong arguments: the help goes to standard error, so a script's output stays clean.
int usageError() {
    std::fputs(noctiva::cli::ProgramHelp().c_str(), stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a command the program help goes to standard error with exit code 2.
    if (argc < 2) {
        return usageError();
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        // Only "help COMMAND" looks at the next word; "--help COMMAND" and "-h COMMAND" print the
        // program help and ignore it.
        if (argc > 2 && name == "help") {
            if (const auto* command = noctiva::cli::FindCommand(argv[2])) {
                return printHelp(noctiva::cli::CommandHelp(*command));
            }
            std::fprintf(stderr, "noctiva-cli: unknown command '%s'\n", argv[2]);
            return usageError();
        }
        return printHelp(noctiva::cli::ProgramHelp());
    }
    if (name == "--version") {
        return printVersion();
    }
    const auto* command = noctiva::cli::FindCommand(name);
    if (command == nullptr) {
        std::fprintf(stderr, "noctiva-cli: unknown command '%s'\n", argv[1]);
        return usageError();
    }
    // The command sees only the words after its name.
    const CommandArgs args(argv + 2, argv + argc);
    // Checked before run, so "m3u x --help" prints the help instead of running the command; this
    // holds for version too.
    if (noctiva::cli::AsksForHelp(args)) {
        return printHelp(noctiva::cli::CommandHelp(*command));
    }
    // The version entry has no run function and is answered here, so "version" and "--version"
    // print the same line.
    if (command->run == nullptr) {
        return printVersion();
    }
    return command->run(args);
}
