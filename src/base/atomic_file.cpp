#include "base/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/write_target.hpp"

namespace noctiva::base {

const char* writeStepName(WriteStep step) {
    switch (step) {
        case WriteStep::None:
            return "none";
        case WriteStep::Create:
            return "create";
        case WriteStep::Write:
            return "write";
        case WriteStep::Flush:
            return "flush";
        case WriteStep::Close:
            return "close";
        case WriteStep::Rename:
            return "rename";
    }
    return "unknown";
}

namespace {

// Owns an open descriptor and the temporary name until the rename succeeds.
class TempFile {
  public:
    // A fresh, unique name beside the target, so a leftover of an earlier crash never blocks a
    // save.
    explicit TempFile(const std::string& target) : fd_(createTempBeside(target, name_)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!committed_ && !name_.empty()) {
            ::unlink(name_.c_str());
        }
    }
    int fd() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    const std::string& name() const { return name_; }
    void commit() { committed_ = true; }

  private:
    std::string name_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

WriteOutcome writeFileAtomically(const std::string& givenPath, std::string_view content) {
    const std::string path = resolveWriteTarget(givenPath);
    if (const int refusal = replaceRefusal(path); refusal != 0) {
        return {WriteStep::Create, refusal};
    }
    TempFile temp(path);
    if (temp.fd() < 0) {
        return {WriteStep::Create, errno};
    }
    // The new file keeps the old one's permissions (mkstemp makes it private).
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::fchmod(temp.fd(), mode);
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(temp.fd(), data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {WriteStep::Write, errno};
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(temp.fd()) != 0) {
        return {WriteStep::Flush, errno};
    }
    if (::close(temp.release()) != 0) {
        return {WriteStep::Close, errno};
    }
    if (std::rename(temp.name().c_str(), path.c_str()) != 0) {
        return {WriteStep::Rename, errno};
    }
    temp.commit();
    // Flush the folder too, so the rename itself survives a power cut.
    const int dir = ::open(folderToSync(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

bool readWholeFile(const std::string& path, std::string& content) {
    content.clear();
    // Non-blocking, so a pipe or device named like a data file is refused below instead of
    // waiting for a writer that never comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        // The size is a hint only: the file may change while it is read.
        content.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t used = 0;
        for (;;) {
            if (used == content.size()) {
                content.resize(content.size() * 2 + 4096);
            }
            const ssize_t n = ::read(fd, content.data() + used, content.size() - used);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            used += static_cast<std::size_t>(n);
        }
        content.resize(ok ? used : 0);
    }
    ::close(fd);
    return ok;
}

}  // namespace noctiva::base
