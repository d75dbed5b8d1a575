/*
 * Shares the error text and the load, change, save cycle between settings writers; change always
 * runs, on an empty object when the file is missing.
 */
#include "config/ini_update.hpp"

#include <filesystem>
#include <system_error>

namespace noctiva::config {

std::string unableToWriteMessage(std::string_view path) {
    return "Unable to write to " + std::string(path);
}

bool UpdateIniFile(const std::string& path, base::UserMessages& messages,
                   const std::function<void(IniFile&)>& change) {
    IniFile ini;
    std::error_code ec;
    // An error from exists itself makes the file count as missing, so it is then written anew.
    if (!ini.load(path) && std::filesystem::exists(path, ec)) {
        messages.showMessage(unableToWriteMessage(path), "Error", base::MessageIcon::Error);
        return false;
    }
    change(ini);
    if (!ini.save(path).ok()) {
        messages.showMessage(unableToWriteMessage(path), "Error", base::MessageIcon::Error);
        return false;
    }
    return true;
}

}  // namespace noctiva::config
