#pragma once

#include <string>
#include <vector>

namespace noctiva::cli {

// A subcommand gets its arguments (without the program and command names) and returns the exit
// code: 0 done, 1 some work failed, 2 bad arguments.
using CommandArgs = std::vector<std::string>;

// Each command lives in its own file, <name>_command.cpp.
int runM3u(const CommandArgs& args);
int runInfo(const CommandArgs& args);
int runTag(const CommandArgs& args);
int runRender(const CommandArgs& args);
int runPlay(const CommandArgs& args);

}  // namespace noctiva::cli
