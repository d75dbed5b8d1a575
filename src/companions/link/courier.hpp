#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "companions/ports/messages.hpp"
#include "companions/ports/port_folder.hpp"

namespace noctiva::companions::link {

// Delivers the link's one-way messages (a player registering, a player going) on a thread of its
// own, in the order given, so that a companion that does not answer never holds whoever sends
// them; each send waits at most its own time-out there.
class Courier {
  public:
    Courier();
    // Delivers what is still waiting first: a companion must hear that the player is going.
    ~Courier();
    Courier(const Courier&) = delete;
    Courier& operator=(const Courier&) = delete;

    void send(ports::PortFolder folder, ports::Handle to, ports::Message message,
              std::chrono::milliseconds timeout);

  private:
    struct Letter {
        ports::PortFolder folder;
        ports::Handle to;
        ports::Message message;
        std::chrono::milliseconds timeout;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Letter> letters_;
    bool closing_ = false;
    std::thread thread_;  // last: started once the rest is made
};

}  // namespace noctiva::companions::link
