#pragma once

#include <string>

namespace noctiva::automation {

// One player per data folder. The player that starts first holds an exclusive lock on
// "Player.lock" in the folder for as long as it runs. The lock belongs to the open file, not to
// the file on disk, so the system drops it when the process ends however it ends (a crash, a
// kill, a power cut leaves no lock behind), and the next start takes it again. A second player on
// the same folder finds it taken: it must start nothing, and in particular must neither write the
// recovery journal nor offer to resume the air from it, since the air is still running.
class PlayerLock {
  public:
    enum class State {
        Held,    // this player holds the lock: no other player runs on the folder
        Busy,    // another live player holds it
        Failed,  // the lock file could not be opened or locked (see error())
    };

    explicit PlayerLock(const std::string& dataFolder);
    ~PlayerLock();
    PlayerLock(const PlayerLock&) = delete;
    PlayerLock& operator=(const PlayerLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Whether this player may take the folder's journal for its own: it holds the lock, or the
    // folder cannot be locked at all (a file system without locks), where nothing better can be
    // known and the journal keeps working as it always did.
    bool ownsFolder() const { return state_ != State::Busy; }
    const std::string& path() const { return path_; }
    // Why the lock could not be taken (Failed), for the log.
    const std::string& error() const { return error_; }

  private:
    std::string path_;
    int fd_ = -1;
    State state_ = State::Failed;
    std::string error_;
};

}  // namespace noctiva::automation
