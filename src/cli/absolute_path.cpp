/*
 * Makes a command-line path absolute and lexically normalized, collapsing "." and ".." without
 * resolving links; on error it returns the path unchanged.
 */
#include "cli/absolute_path.hpp"

#include <filesystem>
#include <system_error>

namespace noctiva::cli {

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

}  // namespace noctiva::cli
