/*
 * Probes an Icecast server and logs into it over raw sockets, and judges whether an established
 * connection still drains. connectTo is the shared step. probeTcp only reports how the host
 * answered, while sourceLoginStatus connects, sends a SOURCE request with Basic credentials and
 * reads back the status line, all under one deadline. socketsToPort finds this process's sockets
 * to a peer port through /proc/self/fd, so that a library's connection can be watched by
 * SendProgress.
 */
#include "broadcast/stream_connection.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/base64.h>
}

namespace noctiva::broadcast {

namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it on destruction. Move assignment swaps, so the descriptor held
// before is closed when the moved-from object is destroyed.
struct Socket {
    int fd = -1;
    Socket() = default;
    explicit Socket(int f) : fd(f) {}
    ~Socket() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Socket& operator=(Socket&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
};

struct Addresses {
    addrinfo* list = nullptr;
    ~Addresses() {
        if (list != nullptr) {
            freeaddrinfo(list);
        }
    }
};

// Clamped at zero so that, once the deadline has passed, each later poll returns at once instead
// of getting a negative timeout, which would wait without end.
int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Connects to the first address of `host` that accepts before `deadline`.
TcpAnswer connectTo(const std::string& host, int port, Clock::time_point deadline, Socket& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    Addresses addresses;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses.list) != 0) {
        return TcpAnswer::UnknownHost;
    }
    // Silent stays the answer unless some address refuses. For example, one address refusing and
    // the next timing out gives Refused, which still shows the host is there. Other errors, such
    // as an unreachable network, change nothing.
    TcpAnswer answer = TcpAnswer::Silent;
    for (const addrinfo* a = addresses.list; a != nullptr; a = a->ai_next) {
        Socket s(
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (s.fd < 0) {
            continue;
        }
        int error = 0;
        // The socket is non-blocking, so a connect that does not finish at once reports
        // EINPROGRESS. Its outcome is read from SO_ERROR once poll says the socket is writable.
        if (::connect(s.fd, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                pollfd p{s.fd, POLLOUT, 0};
                if (::poll(&p, 1, remainingMs(deadline)) <= 0) {
                    continue;  // no answer in time
                }
                socklen_t length = sizeof error;
                ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            }
        }
        if (error == 0) {
            out = std::move(s);
            return TcpAnswer::Accepted;
        }
        if (error == ECONNREFUSED) {
            answer = TcpAnswer::Refused;
        }
    }
    return answer;
}

}  // namespace

TcpAnswer probeTcp(const std::string& host, int port, std::chrono::milliseconds timeout) {
    Socket s;
    return connectTo(host, port, Clock::now() + timeout, s);
}

int sourceLoginStatus(const std::string& host, int port, const std::string& mount,
                      const std::string& user, const std::string& password,
                      std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    Socket s;
    if (connectTo(host, port, deadline, s) != TcpAnswer::Accepted) {
        return 0;
    }
    const std::string credentials = user + ":" + password;
    // AV_BASE64_SIZE leaves room for the terminating NUL, which the resize by strlen cuts off
    // again before the text goes into the header.
    std::string encoded(AV_BASE64_SIZE(credentials.size()), '\0');
    av_base64_encode(encoded.data(), static_cast<int>(encoded.size()),
                     reinterpret_cast<const std::uint8_t*>(credentials.data()),
                     static_cast<int>(credentials.size()));
    encoded.resize(std::strlen(encoded.c_str()));
    const std::string request = "SOURCE " + mount + " HTTP/1.0\r\nAuthorization: Basic " + encoded +
                                "\r\nHost: " + host + ":" + std::to_string(port) +
                                "\r\nContent-Type: audio/mpeg\r\n\r\n";
    // Each send waits for writability under the same deadline as the connect; EAGAIN and EINTR
    // send nothing and loop.
    std::size_t sent = 0;
    while (sent < request.size()) {
        pollfd p{s.fd, POLLOUT, 0};
        if (::poll(&p, 1, remainingMs(deadline)) <= 0) {
            return 0;
        }
        const ssize_t n = ::send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0 && errno != EAGAIN && errno != EINTR) {
            return 0;
        }
        sent += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    std::string answer;
    char buffer[512];
    // Reads only until the first CRLF (the status line) or 4096 bytes; the socket closes when `s`
    // goes out of scope on return.
    while (answer.find("\r\n") == std::string::npos && answer.size() < 4096) {
        pollfd p{s.fd, POLLIN, 0};
        if (::poll(&p, 1, remainingMs(deadline)) <= 0) {
            return 0;
        }
        const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            break;
        }
        answer.append(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    // "HTTP/1.0 403 Forbidden"
    if (answer.rfind("HTTP/", 0) != 0) {
        return 0;
    }
    const std::size_t space = answer.find(' ');
    // For "HTTP/1.0 403 Forbidden" the first space is at index 8, and atoi reads 403 from the
    // rest, stopping at the next space.
    return space == std::string::npos ? 0 : std::atoi(answer.c_str() + space + 1);
}

std::vector<int> socketsToPort(int port) {
    std::vector<int> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        // Kept for the parse: `tail` points into it.
        const std::string name = it->path().filename().string();
        char* tail = nullptr;
        const long fd = std::strtol(name.c_str(), &tail, 10);
        if (tail == nullptr || *tail != '\0') {
            continue;
        }
        struct stat st {};
        if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) {
            continue;
        }
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        // getpeername fails for sockets without a peer, such as listening or unconnected ones, and
        // these are skipped. Only IPv4 and IPv6 peers yield a port.
        if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
            continue;
        }
        int peerPort = -1;
        if (peer.ss_family == AF_INET) {
            peerPort = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
        } else if (peer.ss_family == AF_INET6) {
            peerPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
        }
        if (peerPort == port) {
            found.push_back(static_cast<int>(fd));
        }
    }
    return found;
}

bool SendProgress::moved(std::size_t queued) {
    // Without a socket, progress means the library's queue is empty or smaller than at the last
    // call. For example, 5000 then 3000 bytes gives true, and 3000 then 3000 gives false.
    if (fd_ < 0) {
        const bool moved = queued == 0 || queued < queued_;
        queued_ = queued;
        return moved;
    }
    tcp_info info{};
    socklen_t length = sizeof info;
    int unsent = 0;
    // The length check refuses a kernel whose tcp_info ends before tcpi_bytes_acked; SIOCOUTQ
    // gives the bytes still in the socket's send queue.
    if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked ||
        ::ioctl(fd_, SIOCOUTQ, &unsent) != 0) {
        // The socket is gone from under us, or the kernel does not count acknowledged bytes:
        // judge by the library's queue alone from now on.
        fd_ = -1;
        // With fd_ now negative, the recursive call takes the queue-only branch and ends there.
        return moved(queued);
    }
    // Acknowledged bytes growing shows that the peer reads even while the library's queue stays
    // full; both queues empty also counts, since nothing is waiting.
    const bool moved = info.tcpi_bytes_acked > acked_ || (unsent == 0 && queued == 0);
    acked_ = info.tcpi_bytes_acked;
    return moved;
}

}  // namespace noctiva::broadcast
