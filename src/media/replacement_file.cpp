/*
 * Implements ReplacementFile with POSIX calls. The constructor creates the temporary file and
 * gives it owner and mode, write and copy fill it, and commit flushes, closes and renames it over
 * the target, then syncs the folder. `fd_` of -1 makes every later step return false, and `error_`
 * keeps the errno of the step that failed. Until the rename succeeds, the destructor removes the
 * temporary file.
 */
#include "media/replacement_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/write_target.hpp"

namespace noctiva::media {

ReplacementFile::ReplacementFile(const std::string& path, mode_t mode, uid_t owner, gid_t group)
    : path_(base::resolveWriteTarget(path)) {
    fd_ = base::createTempBeside(path_, tempPath_);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    // Owner first (it may clear set-id bits), then the mode; a file owned by someone else keeps
    // its owner only where we are allowed to give it.
    if (::fchown(fd_, owner, group) != 0) {
        // Not permitted for an ordinary user: the new file is then ours, as any save makes it.
    }
    // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type bits
    // of a stat mode. If fchmod fails, the temporary file is closed and removed, so isOpen() is
    // false.
    if (::fchmod(fd_, mode & 07777) != 0) {
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
        ::unlink(tempPath_.c_str());
    }
}

ReplacementFile::~ReplacementFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    // After a commit the temporary name no longer exists, since it was renamed onto the target, so
    // only an uncommitted file is unlinked.
    if (!committed_ && !tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
    }
}

bool ReplacementFile::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Short writes loop until every byte is out, and a call interrupted by a signal is
        // retried. A zero-byte write sets no errno, so it is reported as EIO.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReplacementFile::copy(ByteSource& source, std::uint64_t offset, std::uint64_t length) {
    // The buffer holds at most 1 MiB and is smaller for short copies. A length of 0 allocates
    // nothing and returns true.
    std::vector<std::uint8_t> buffer(std::min<std::uint64_t>(length, 1 << 20));
    while (length > 0) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        if (!source.readExact(offset, std::span(buffer.data(), chunk))) {
            error_ = EIO;
            return false;
        }
        if (!write(std::span(buffer.data(), chunk))) {
            return false;
        }
        offset += chunk;
        length -= chunk;
    }
    return true;
}

bool ReplacementFile::commit() {
    if (fd_ < 0) {
        return false;
    }
    if (::fsync(fd_) != 0) {
        error_ = errno;
        return false;
    }
    // `fd_` is cleared before close so that the destructor never closes the descriptor a second
    // time, even when close fails.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = errno;
        return false;
    }
    if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        error_ = errno;
        return false;
    }
    // Set right after the rename so that the destructor does not unlink the name. A failed folder
    // sync leaves the result true.
    committed_ = true;
    // Make the rename itself durable.
    const int dir = ::open(base::folderToSync(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace noctiva::media
