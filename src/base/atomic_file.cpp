#include "base/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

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
    // A fresh, unique name beside the target (mkstemp), so a leftover of an earlier crash never
    // blocks a save.
    explicit TempFile(const std::string& target) : name_(target + ".tmp-XXXXXX") {
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!committed_) {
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

WriteOutcome writeFileAtomically(const std::string& path, std::string_view content) {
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
    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

bool readWholeFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace noctiva::base
