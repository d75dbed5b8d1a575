/*
 * Opens and writes the air logger's hour files through POSIX descriptors. PosixLogFileSystem::open
 * picks the flags for each way of opening, checks what the descriptor refers to, and wraps it in a
 * PosixLogFile that owns and closes it. Only a regular file counts as seekable, so for pipes and
 * devices seek and truncate are refused and size falls back to a count of bytes written.
 */
#include "broadcast/log_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace noctiva::broadcast {

namespace {

class PosixLogFile final : public LogFile {
  public:
    PosixLogFile(int fd, bool seekable) : fd_(fd), seekable_(seekable) {}
    ~PosixLogFile() override { ::close(fd_); }
    PosixLogFile(const PosixLogFile&) = delete;
    PosixLogFile& operator=(const PosixLogFile&) = delete;

    // Loops because write() may take only part of the buffer. A signal that comes before any byte
    // is retried, and a write that takes nothing without an error is reported with the no-space
    // message.
    bool write(const std::uint8_t* data, std::size_t size) override {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                error_ = std::strerror(n < 0 ? errno : ENOSPC);
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
            // Counted so that size() can answer for pipes and devices, which fstat cannot measure.
            written_ += n;
        }
        return true;
    }

    bool seekable() const override { return seekable_; }

    std::int64_t seek(std::int64_t offset, int whence) override {
        if (!seekable_) {
            return -1;
        }
        return ::lseek(fd_, offset, whence);
    }

    std::int64_t size() override {
        struct stat st {};
        if (!seekable_ || ::fstat(fd_, &st) != 0) {
            return written_;
        }
        return st.st_size;
    }

    bool truncate(std::int64_t size) override {
        // After cutting, the position moves to `size`, so later writes land at the new end and not
        // past it, where they would leave a hole.
        if (!seekable_ || ::ftruncate(fd_, size) != 0 || ::lseek(fd_, size, SEEK_SET) < 0) {
            error_ = seekable_ ? std::strerror(errno) : "cannot cut back a pipe or a device";
            return false;
        }
        return true;
    }

  private:
    int fd_;
    bool seekable_;
    std::int64_t written_ = 0;
};

}  // namespace

std::unique_ptr<LogFile> PosixLogFileSystem::open(const std::string& path, LogOpen how,
                                                  std::string& error) {
    int flags = O_WRONLY | O_CLOEXEC;
    if (how == LogOpen::CreateNew) {
        // O_EXCL also refuses a link planted under the name since it was found free.
        flags |= O_CREAT | O_EXCL;
    } else {
        // A pipe nobody reads yet fails here (ENXIO) instead of holding up the air's reader.
        flags |= O_NONBLOCK;
    }
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (how == LogOpen::InPlace) {
        // Writes wait for a slow reader like any file's; the tap's ring covers the wait.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    // Seekability is decided from what was actually opened, so a pipe or device under the name
    // gets the byte-count behaviour.
    return std::make_unique<PosixLogFile>(fd, S_ISREG(st.st_mode));
}

}  // namespace noctiva::broadcast
