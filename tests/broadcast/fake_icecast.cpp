/*
 * Runs a fake Icecast server for tests on its own thread. The constructor binds the listener, and
 * serve() polls it and every client about every 20 ms. Bytes from a client build up until a blank
 * line, and then answer() replies according to the mode and records what it saw. shutDown() and
 * startAgain() post a code in command_ and wait for the serve thread to clear it, so only that
 * thread touches the sockets. Logins, attempts and titles are guarded by lock_ and returned as
 * copies.
 */
#include "fake_icecast.hpp"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace noctiva::broadcast::test {

namespace {

// Port 0 lets the kernel pick a free port.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// MSG_NOSIGNAL stops a peer that has gone away from raising SIGPIPE. Send errors are ignored.
void sendAll(int fd, const std::string& text) {
    (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

}  // namespace

// Binds port 0 so the kernel picks a free port, reads the port back, then closes the socket so
// nothing listens there.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(fd);
    return ntohs(address.sin_port);
}

// listen() runs before the thread starts, so port() is already valid when the constructor returns.
FakeIcecast::FakeIcecast(Mode mode) : mode_(mode) {
    listen();
    thread_ = std::thread([this] { serve(); });
}

// The thread is joined before closeAll(), so sockets are never closed under the running poll loop.
FakeIcecast::~FakeIcecast() {
    stop_ = true;
    thread_.join();
    closeAll();
}

void FakeIcecast::listen() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (mode_ == Mode::StopsReading) {
        // A small window, so that what the server leaves unread soon stops the sender.
        const int small = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    // On the first call port_ is 0, so a free port is picked. After shutDown(), startAgain() binds
    // that same port again, which SO_REUSEADDR allows.
    sockaddr_in address = loopback(port_);
    // ASSERT_EQ returns from this void method on failure, and the socket is then left unbound.
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << "port " << port_ << ": " << errno;
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ASSERT_EQ(::listen(listener_, 8), 0);
}

void FakeIcecast::closeAll() {
    for (Client& c : clients_) {
        ::close(c.fd);
    }
    clients_.clear();
    // A listener_ of -1 marks the server as down, and serve() then leaves it out of the poll.
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
}

// Must not be called from the serve thread, because only that thread resets command_ to 0.
void FakeIcecast::shutDown() {
    command_ = 1;
    while (command_ != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void FakeIcecast::startAgain() {
    command_ = 2;
    while (command_ != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<FakeIcecast::Time> FakeIcecast::logins() const {
    std::lock_guard guard(lock_);
    return logins_;
}

std::vector<std::string> FakeIcecast::titles() const {
    std::lock_guard guard(lock_);
    return titles_;
}

std::vector<FakeIcecast::Time> FakeIcecast::attempts() const {
    std::lock_guard guard(lock_);
    return attempts_;
}

// Credentials count as given when the header is present; the password itself is never checked.
bool FakeIcecast::answer(Client& client) {
    const bool credentials = client.request.find("Authorization: Basic ") != std::string::npos;
    const bool source =
        client.request.rfind("SOURCE ", 0) == 0 || client.request.rfind("PUT ", 0) == 0;
    if (!source) {
        // A title update (GET /admin/metadata) on a connection of its own; like the login, it
        // is asked for credentials first.
        if (!credentials) {
            // A 401 on a metadata request keeps the connection open, so the client can retry on it
            // with credentials.
            client.request.clear();
            sendAll(client.fd,
                    "HTTP/1.0 401 Authentication Required\r\nWWW-Authenticate: Basic "
                    "realm=\"Icecast2 Server\"\r\nContent-Length: 0\r\n\r\n");
            return true;
        }
        // The value runs up to the next '&' or space and stays URL-encoded. For example,
        // "song=A%20B HTTP/1.0" stores "A%20B".
        if (const std::size_t song = client.request.find("song="); song != std::string::npos) {
            const std::size_t end = client.request.find_first_of("& ", song);
            std::lock_guard guard(lock_);
            titles_.push_back(client.request.substr(song + 5, end - song - 5));
        }
        client.request.clear();
        sendAll(client.fd,
                "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<?xml version=\"1.0\"?>\n"
                "<iceresponse><message>Metadata update successful</message><return>1</return>"
                "</iceresponse>\n");
        return false;
    }
    // The request is cleared so that a retry after a 401 starts from empty.
    client.request.clear();
    if (!credentials) {
        {
            std::lock_guard guard(lock_);
            // Attempts are counted only for source requests without credentials, the first step of
            // each login.
            attempts_.push_back(std::chrono::steady_clock::now());
        }
        sendAll(client.fd,
                "HTTP/1.0 401 Authentication Required\r\nWWW-Authenticate: Basic "
                "realm=\"Icecast2 Server\"\r\nContent-Length: 0\r\n\r\n");
        return true;
    }
    if (mode_ == Mode::BusyMount) {
        sendAll(client.fd,
                "HTTP/1.0 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: "
                "17\r\n\r\nMountpoint in use");
        return false;
    }
    {
        std::lock_guard guard(lock_);
        logins_.push_back(std::chrono::steady_clock::now());
    }
    sendAll(client.fd, "HTTP/1.0 200 OK\r\n\r\n");
    // From now on, incoming bytes are received but no longer appended or parsed.
    client.loggedIn = true;
    return true;
}

void FakeIcecast::serve() {
    std::vector<pollfd> polled;
    char buffer[16384];
    while (!stop_) {
        // command_ is read once, so the same value decides the action.
        if (const int command = command_; command != 0) {
            if (command == 1) {
                closeAll();
            } else {
                listen();
            }
            command_ = 0;
        }
        polled.clear();
        if (listener_ >= 0) {
            polled.push_back({listener_, POLLIN, 0});
        }
        for (const Client& c : clients_) {
            // A server that stopped reading leaves its logged-in source unread.
            const bool reads = mode_ != Mode::Mute && !(c.loggedIn && mode_ == Mode::StopsReading);
            polled.push_back({c.fd, static_cast<short>(reads ? POLLIN : 0), 0});
        }
        // The 20 ms timeout bounds how late stop_ and commands are noticed.
        if (::poll(polled.data(), polled.size(), 20) <= 0) {
            continue;
        }
        std::size_t at = 0;
        if (listener_ >= 0) {
            if ((polled[at++].revents & POLLIN) != 0) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    // A newly accepted client goes at the end of clients_ and is outside this
                    // round's polled entries, so the index pairing below still holds.
                    clients_.push_back({fd, {}, false});
                }
            }
        }
        // Entries after the listener line up with clients_ in the order they were pushed: at
        // indexes polled, i indexes clients_.
        for (std::size_t i = 0; at < polled.size(); ++at, ++i) {
            Client& c = clients_[i];
            if ((polled[at].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            // A recv result of 0 (peer closed) or -1 (error) closes the client.
            bool keep = n > 0;
            if (keep && !c.loggedIn) {
                c.request.append(buffer, static_cast<std::size_t>(n));
                // A request is complete at the blank line; any body is never waited for.
                if (c.request.find("\r\n\r\n") != std::string::npos) {
                    keep = answer(c);
                }
            }
            if (!keep) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        // Closed clients are removed only after the loop, which keeps indexes aligned while it
        // runs.
        std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
    }
}

}  // namespace noctiva::broadcast::test
