#pragma once

#include <string>

namespace noctiva::media {

// The version of an executable: the version compiled into this program when `path` is this
// program's own file; Linux executables carry no version block, so any other file gives "".
std::string GetFileVersion(const std::string& path);

}  // namespace noctiva::media
