#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/user_messages.hpp"
#include "config/ini_file.hpp"

namespace noctiva::config {

// "Unable to write to <path>", shown when a preset or "system.ini" cannot be written.
std::string unableToWriteMessage(std::string_view path);

// Changes some keys of an INI file that other parts of the program (or an older version) also
// write: loads the file, lets `change` set its keys and saves it whole through a temporary file,
// so every key and section it does not touch stays as it was, byte for byte. A missing file is
// created. A file that is there but cannot be read is left alone, since writing it now would
// lose its other keys. Either failure shows "Unable to write to <path>" and returns false, the
// old file intact.
bool UpdateIniFile(const std::string& path, base::UserMessages& messages,
                   const std::function<void(IniFile&)>& change);

}  // namespace noctiva::config
