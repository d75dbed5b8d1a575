/*
 * Returns the compiled version only when the path resolves to this program's own executable.
 */
#include "media/file_version.hpp"

#include <filesystem>

#include "base/version.hpp"

namespace noctiva::media {

std::string GetFileVersion(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::equivalent(path, "/proc/self/exe", ec) && !ec) {
        return base::kVersionText;
    }
    return {};
}

}  // namespace noctiva::media
