/*
 * Finds and prepares the per-user folder for port sockets: forUser picks the location, and the
 * constructor creates the folder or checks an existing one before it is used.
 */
#include "companions/ports/port_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "companions/ports/port_error.hpp"

namespace noctiva::companions::ports {

PortFolder PortFolder::forUser() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute runtime path is used; otherwise uid 1000 gets /tmp/noctiva-1000.
    if (runtime != nullptr && runtime[0] == '/') {
        return PortFolder(std::filesystem::path(runtime) / "noctiva");
    }
    return PortFolder(std::filesystem::path("/tmp") / ("noctiva-" + std::to_string(getuid())));
}

PortFolder::PortFolder(std::filesystem::path path) : path_(std::move(path)) {
    const std::string name = path_.string();
    // An existing path is accepted here and judged by the lstat checks below.
    if (mkdir(name.c_str(), 0700) != 0 && errno != EEXIST) {
        throw PortError("cannot create the port folder " + name + ": " + std::strerror(errno));
    }
    struct stat info {};
    // lstat: a symbolic link planted in a shared /tmp must not lead us elsewhere.
    if (lstat(name.c_str(), &info) != 0) {
        throw PortError("cannot read the port folder " + name + ": " + std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        throw PortError("the port folder " + name + " is not a folder of this user");
    }
    // Any group or other bit, as on a folder left at 0755, is cleared; a 0700 folder is left
    // alone.
    if ((info.st_mode & 077) != 0 && chmod(name.c_str(), 0700) != 0) {
        throw PortError("cannot make the port folder " + name +
                        " private: " + std::strerror(errno));
    }
}

}  // namespace noctiva::companions::ports
