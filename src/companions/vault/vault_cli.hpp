#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace noctiva::companions::vault {

// Where the library is kept when no file is named: "Database/Vault.dfs" in the data folder.
std::string defaultLibraryFile();

// Whether the arguments (without the program's name) ask for a command rather than the window.
bool isCommandLine(const std::vector<std::string>& args);

// Runs `vault scan|search|hidden|--help|--version` with the arguments (without the program's
// name): results and summaries to `out`, messages and progress to `err`. Returns the exit code:
// 0 done, 1 failed (the message says why), 2 wrong arguments.
int runCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace noctiva::companions::vault
