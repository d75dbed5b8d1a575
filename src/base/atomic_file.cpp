#include "base/atomic_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/write_target.hpp"

namespace noctiva::base {

const char* writeStepName(WriteStep step) {
    switch (step) {
        case WriteStep::None:
            return "none";
        case WriteStep::Refuse:
            return "refuse";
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

std::string describeWriteFailure(const WriteOutcome& outcome) {
    if (outcome.failedStep == WriteStep::Refuse && outcome.error == EACCES) {
        return "the file is read-only";
    }
    if (outcome.failedStep == WriteStep::Create && outcome.error == ENXIO) {
        return "no program is reading the pipe";
    }
    std::string text = writeStepName(outcome.failedStep);
    text += ": ";
    text += outcome.error != 0 ? std::strerror(outcome.error) : "failed";
    return text;
}

namespace {

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the whole program.
// Held back on this thread while we write (the write fails with EPIPE instead), and a signal
// raised meanwhile is taken back before the mask is restored.
class PipeSignalHeld {
  public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
    ~PipeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

  private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
};

// Writes everything, over short writes and interruptions; 0, else the errno.
int writeAll(int fd, std::string_view content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

WriteOutcome writeToStandardOutput(std::string_view content) {
    // Whatever the program printed through stdio comes first.
    std::fflush(stdout);
    const PipeSignalHeld held;
    if (const int error = writeAll(STDOUT_FILENO, content); error != 0) {
        return {WriteStep::Write, error};
    }
    return {};
}

// A device or a named pipe: opened without waiting, so a pipe with no reader fails at once
// (ENXIO) instead of holding the caller, then written with waiting, so a slow reader still gets
// all of it.
WriteOutcome writeInPlace(const std::string& path, std::string_view content, int extraFlags) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | extraFlags);
    if (fd < 0) {
        return {WriteStep::Create, errno};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    int error = 0;
    {
        const PipeSignalHeld held;
        error = writeAll(fd, content);
    }
    const int closed = ::close(fd);
    if (error != 0) {
        return {WriteStep::Write, error};
    }
    if (closed != 0) {
        return {WriteStep::Close, errno};
    }
    return {};
}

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

WriteOutcome writeFileAtomically(const std::string& givenPath, std::string_view content,
                                 FileMode mode) {
    const WriteTarget target = writeTargetOf(givenPath);
    switch (target.kind) {
        case WriteTargetKind::Refused:
            return {WriteStep::Refuse, target.error};
        case WriteTargetKind::StandardOutput:
            return writeToStandardOutput(content);
        case WriteTargetKind::InPlace:
            return writeInPlace(target.path, content, 0);
        case WriteTargetKind::Replace:
            break;
    }
    const std::string& path = target.path;
    TempFile temp(path);
    if (temp.fd() < 0) {
        return {WriteStep::Create, errno};
    }
    // The new file keeps the old one's permissions (mkstemp makes it private).
    struct stat old {};
    const mode_t keep = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::fchmod(temp.fd(), mode == FileMode::Private ? 0600 : keep);
    if (const int error = writeAll(temp.fd(), content); error != 0) {
        return {WriteStep::Write, error};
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

WriteOutcome appendToFile(const std::string& givenPath, std::string_view content) {
    const WriteTarget target = writeTargetOf(givenPath);
    switch (target.kind) {
        case WriteTargetKind::Refused:
            return {WriteStep::Refuse, target.error};
        case WriteTargetKind::StandardOutput:
            return writeToStandardOutput(content);
        case WriteTargetKind::InPlace:
            return writeInPlace(target.path, content, O_APPEND);
        case WriteTargetKind::Replace:
            break;
    }
    const int fd =
        ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        return {WriteStep::Create, errno};
    }
    // With O_APPEND every write goes to the end as one piece; a line is one write unless the
    // disk fills in the middle of it.
    const int error = writeAll(fd, content);
    const int closed = ::close(fd);
    if (error != 0) {
        return {WriteStep::Write, error};
    }
    if (closed != 0) {
        return {WriteStep::Close, errno};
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
