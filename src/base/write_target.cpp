#include "base/write_target.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace noctiva::base {

namespace {

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

std::string readLink(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) {
        return {};
    }
    target.resize(static_cast<std::size_t>(n));
    return target;
}

}  // namespace

std::string folderToSync(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string resolveWriteTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        const std::string target = readLink(current);
        if (target.empty()) {
            return current;
        }
        // A relative link is relative to the folder that holds the link.
        if (target[0] == '/' || current.find('/') == std::string::npos) {
            current = target;
        } else {
            current.resize(current.find_last_of('/') + 1);
            current += target;
        }
    }
    // A loop of links: writing through the given path fails with ELOOP, as it should.
    return path;
}

WriteTarget writeTargetOf(const std::string& path) {
    if (path == kStandardOutputName) {
        return {WriteTargetKind::StandardOutput, path, 0};
    }
    WriteTarget target{WriteTargetKind::Replace, resolveWriteTarget(path), 0};
    struct stat st {};
    if (::stat(target.path.c_str(), &st) != 0) {
        // Nothing there yet, or a folder on the way is missing: the create step says which.
        return target;
    }
    if (S_ISSOCK(st.st_mode)) {
        return {WriteTargetKind::Refused, target.path, ENXIO};
    }
    if (const int refusal = replaceRefusal(target.path); refusal != 0) {
        return {WriteTargetKind::Refused, target.path, refusal};
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
        target.kind = WriteTargetKind::InPlace;
    }
    return target;
}

int replaceRefusal(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return 0;
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0) {
        return EACCES;
    }
    return 0;
}

int createTempBeside(const std::string& path, std::string& tempPath) {
    const std::size_t slash = path.find_last_of('/');
    tempPath = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    tempPath += ".nv-XXXXXX";
    const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) {
        tempPath.clear();
    }
    return fd;
}

}  // namespace noctiva::base
