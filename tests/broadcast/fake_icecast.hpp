#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace noctiva::broadcast::test {

// A stand-in for an Icecast server on a loopback port (127.0.0.1 only), speaking just enough of
// the source login: a request without credentials gets 401, one with credentials gets what the
// mode says; a title update is taken. Its own thread serves every connection.
class FakeIcecast {
  public:
    using Time = std::chrono::steady_clock::time_point;

    enum class Mode {
        Healthy,       // logs the source in and reads all it sends
        StopsReading,  // logs the source in, then never reads again
        BusyMount,     // 403 "Mountpoint in use", as for a mount that has a source already
        Mute,          // takes the connection and never reads or answers anything
    };

    explicit FakeIcecast(Mode mode);
    ~FakeIcecast();
    FakeIcecast(const FakeIcecast&) = delete;
    FakeIcecast& operator=(const FakeIcecast&) = delete;

    int port() const { return port_; }
    // The server goes away: the port is closed and every connection with it.
    void shutDown();
    // The server is back on the same port.
    void startAgain();

    // When a source was logged in (answered 200), and when a source login began (a request
    // without credentials, as libshout's first).
    std::vector<Time> logins() const;
    std::vector<Time> attempts() const;
    // The titles sent as metadata ("song=" of each update, as sent).
    std::vector<std::string> titles() const;

  private:
    struct Client {
        int fd = -1;
        std::string request;
        bool loggedIn = false;
    };

    void listen();
    void serve();
    void closeAll();
    // A whole request in `client.request`: answers it; false when the connection is to close.
    bool answer(Client& client);

    Mode mode_;
    int port_ = 0;
    int listener_ = -1;
    std::vector<Client> clients_;
    std::atomic<bool> stop_{false};
    std::atomic<int> command_{0};  // 1 shut down, 2 start again, done when back to 0
    mutable std::mutex lock_;
    std::vector<Time> logins_;
    std::vector<Time> attempts_;
    std::vector<std::string> titles_;
    std::thread thread_;
};

// A loopback port nothing listens on.
int closedPort();

}  // namespace noctiva::broadcast::test
