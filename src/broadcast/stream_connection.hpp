#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace noctiva::broadcast {

// How a server's host answers a plain TCP connection.
enum class TcpAnswer {
    Accepted,
    Refused,      // the host is there, nothing listens on the port
    Silent,       // no answer in time (host down, a firewall dropping)
    UnknownHost,  // the name does not resolve
};

// Tries a TCP connection to `host`:`port` and closes it at once; waits at most `timeout`.
TcpAnswer probeTcp(const std::string& host, int port, std::chrono::milliseconds timeout);

// The HTTP status an Icecast server gives a source login to `mount` with these credentials
// (401 wrong name or password, 403 a mount that has a source already); 0 without an answer. The
// connection is closed as soon as the status line is read.
int sourceLoginStatus(const std::string& host, int port, const std::string& mount,
                      const std::string& user, const std::string& password,
                      std::chrono::milliseconds timeout);

// The TCP sockets of this process connected to a peer on `port`, by descriptor.
std::vector<int> socketsToPort(int port);

// Whether the far end of a connection still takes what is sent: the bytes it acknowledged grow,
// or nothing waits to be sent. Watches the socket when it is known (what the kernel holds for a
// server that stopped reading would hide the stall for minutes), else only the queue of the
// sending library.
class SendProgress {
  public:
    explicit SendProgress(int fd = -1) : fd_(fd) {}
    // `queued`: bytes the sending library holds. True when something went out since the last
    // call, or when nothing waits.
    bool moved(std::size_t queued);
    bool watchesSocket() const { return fd_ >= 0; }

  private:
    int fd_;
    std::uint64_t acked_ = 0;
    std::size_t queued_ = 0;
};

}  // namespace noctiva::broadcast
