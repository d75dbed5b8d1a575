#pragma once

#include <span>
#include <string_view>

#include "cli/command.hpp"

namespace noctiva::cli {

// One command of noctiva-cli: how it is called and what --help says about it.
struct CommandEntry {
    std::string_view name;
    int (*run)(const CommandArgs&);  // nullptr: answered by main itself (version)
    std::string_view usage;          // the usage line, without "noctiva-cli "
    std::string_view summary;        // one line for the list of commands
    std::string_view details;        // the options and results, for "COMMAND --help"
};

std::span<const CommandEntry> Commands();
const CommandEntry* FindCommand(std::string_view name);

// The texts printed by "noctiva-cli --help" and "noctiva-cli COMMAND --help".
std::string ProgramHelp();
std::string CommandHelp(const CommandEntry& command);

// Whether the arguments of a command ask for its help: "--help" or "-h" before a "--".
bool AsksForHelp(const CommandArgs& args);

}  // namespace noctiva::cli
