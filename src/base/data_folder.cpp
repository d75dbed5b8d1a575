/*
 * Picks the program's data folder from the environment and creates it together with a fixed set of
 * subfolders.
 */
#include "base/data_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace noctiva::base {

std::string defaultDataFolder() {
    std::string folder;
    // An empty variable counts as unset; without HOME as well, a folder relative to the working
    // directory is used.
    if (const char* home = std::getenv("NOCTIVA_HOME"); home != nullptr && *home != '\0') {
        folder = home;
    } else if (const char* user = std::getenv("HOME"); user != nullptr && *user != '\0') {
        folder = std::string(user) + "/.local/share/Mixtorra";
    } else {
        folder = "./Mixtorra";
    }
    // Every branch gives a non-empty string, so back() is valid; the trailing slash lets callers
    // append relative names directly.
    if (folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

bool ensureDataFolder(const std::string& folder) {
    static constexpr const char* kSubfolders[] = {"Profile",
                                                  "Presets",
                                                  "Presets/Schedule",
                                                  "Presets/Jingles",
                                                  "Presets/Equalizer",
                                                  "Presets/Crossfade",
                                                  "Presets/Reverb",
                                                  "Presets/Flanger",
                                                  "Presets/Echo",
                                                  "Presets/Gargle",
                                                  "Report",
                                                  "Txt",
                                                  "Temp",
                                                  "Database"};
    std::error_code ec;
    // create_directories reports no error when the folder already exists, so this can run on every
    // start.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return false;
    }
    // The first failure returns false and leaves the folders made so far; nested names such as
    // "Presets/Schedule" would also create their parent.
    for (const char* sub : kSubfolders) {
        std::filesystem::create_directories(std::filesystem::path(folder) / sub, ec);
        if (ec) {
            return false;
        }
    }
    return true;
}

}  // namespace noctiva::base
