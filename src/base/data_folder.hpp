#pragma once

#include <string>

namespace noctiva::base {

// The program's data folder, with a trailing "/": $NOCTIVA_HOME when set, else
// ~/.local/share/Mixtorra/. Every stored path (Profile/, Presets/, Report/, Txt/, Temp/,
// Database/, system.ini) is relative to it.
std::string defaultDataFolder();

// Creates the data folder and its subfolders when missing; false when that fails.
bool ensureDataFolder(const std::string& folder);

}  // namespace noctiva::base
