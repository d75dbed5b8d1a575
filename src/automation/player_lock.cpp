#include "automation/player_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace noctiva::automation {

PlayerLock::PlayerLock(const std::string& dataFolder) : path_(dataFolder) {
    if (!path_.empty() && path_.back() != '/') {
        path_ += '/';
    }
    path_ += "Player.lock";
    // Close-on-exec: a companion program started by the player must not inherit the lock and keep
    // it after the player has gone.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) {
            state_ = State::Busy;
        } else {
            error_ = std::strerror(why);
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Held;
    // The process number, for a person who wonders which player holds the folder.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
    }
}

PlayerLock::~PlayerLock() {
    if (fd_ >= 0) {
        // The file stays: a start that opened it just before a removal would lock a file no
        // longer in the folder, and the one after it would lock a new one: two players.
        ::close(fd_);
    }
}

}  // namespace noctiva::automation
