/*
 * Carries messages between programs over local stream sockets in the port folder, one request and
 * one int32 answer per connection. A Port sweeps out sockets whose owner process is gone, then
 * binds its own under a name built from class, caption hash and a handle carrying its pid. In
 * processPending it serves each waiting connection: peer user checked, fixed-size request read
 * before a deadline, handler called, answer written. sendAndWait is the sending path behind both
 * Port::send and sendMessage: it finds the target's socket by handle, checks the peer's user,
 * writes the request and polls for the answer, serving the sender's own port meanwhile when there
 * is one. findPort and portExists only read socket names and test whether owners live.
 */
#include "companions/ports/port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "companions/ports/port_error.hpp"
#include "companions/ports/wire.hpp"

namespace noctiva::companions::ports {

namespace {

using Clock = std::chrono::steady_clock;

// A socket's name: <class>~<caption hash>~<handle>.sock. The caption is hashed because a
// window title may hold any character and a socket path has little room.
struct PortName {
    std::string windowClass;
    std::string captionHash;
    Handle handle = 0;
};

std::string captionHash(std::string_view caption) {
    // Each byte is xored in and the hash then multiplied, giving a fixed 64-bit value whatever the
    // caption's length or characters.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : caption) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    std::array<char, 17> text{};
    // Sixteen hex digits with leading zeros; the seventeenth byte is only room for snprintf's
    // terminator and is not returned.
    std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text.data(), 16);
}

std::string socketName(std::string_view windowClass, std::string_view caption, Handle handle) {
    return std::string(windowClass) + "~" + captionHash(caption) + "~" + std::to_string(handle) +
           ".sock";
}

std::optional<PortName> parseName(std::string_view name) {
    constexpr std::string_view suffix = ".sock";
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) {
        return std::nullopt;
    }
    name.remove_suffix(suffix.size());
    // The first and last tilde split the name; validClass keeps tildes out of the class, and a
    // single tilde (first == second) leaves no hash field. "Player~<16 hex>~315905.sock" gives
    // class Player and handle 315905.
    const std::size_t first = name.find('~');
    const std::size_t second = name.rfind('~');
    if (first == std::string_view::npos || first == second) {
        return std::nullopt;
    }
    PortName parsed;
    parsed.windowClass = std::string(name.substr(0, first));
    parsed.captionHash = std::string(name.substr(first + 1, second - first - 1));
    const std::string_view number = name.substr(second + 1);
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), parsed.handle);
    // The whole remainder must be a positive number: "12x" or "0" names no port.
    if (error != std::errc() || end != number.data() + number.size() || parsed.handle <= 0) {
        return std::nullopt;
    }
    return parsed;
}

// Handles carry the owner's process id, so a socket left by a dead process is recognised.
pid_t ownerOf(Handle handle) {
    // Handle 315905 gives 315905 >> 8 = 1234, the pid that nextHandle put there.
    return static_cast<pid_t>(handle >> 8);
}

bool processAlive(pid_t pid) {
    // Signal 0 only tests the process; EPERM still means it exists under another user, and any
    // other failure counts as gone.
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

Handle nextHandle() {
    // The low byte numbers the ports of one process; the sequence is its only shared state.
    static std::atomic<std::uint32_t> sequence{0};
    // The low byte stays in 1 to 255, never 0: with pid 1234 the first call gives (1234 << 8) | 1
    // = 315905, and the 256th call wraps back to 1.
    const std::uint32_t n = (sequence.fetch_add(1) % 255) + 1;
    return static_cast<Handle>((static_cast<std::uint32_t>(getpid()) << 8) | n);
}

bool validClass(std::string_view windowClass) {
    if (windowClass.empty() || windowClass.size() > 40) {
        return false;
    }
    for (const char c : windowClass) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

template <typename Visit>
void forEachPort(const PortFolder& folder, Visit visit) {
    std::error_code error;
    // With the error_code overload a missing or unreadable folder yields no entries instead of
    // throwing; names parseName refuses are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), error)) {
        if (auto parsed = parseName(entry.path().filename().string())) {
            visit(entry.path(), *parsed);
        }
    }
}

std::optional<std::filesystem::path> socketOf(const PortFolder& folder, Handle handle) {
    std::optional<std::filesystem::path> found;
    forEachPort(folder, [&](const std::filesystem::path& path, const PortName& name) {
        if (name.handle == handle && !found) {
            found = path;
        }
    });
    return found;
}

bool fillAddress(const std::filesystem::path& path, sockaddr_un& address) {
    const std::string text = path.string();
    // The path plus its terminating NUL must fit in sun_path; a longer one is refused, not cut
    // short.
    if (text.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

std::optional<uid_t> peerUid(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED gives the peer's user as of the connection; a failed query yields none, which
    // every caller refuses.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return std::nullopt;
    }
    return credentials.uid;
}

int remainingMs(Clock::time_point deadline) {
    // Rounded up: a wait must not end a fraction of a millisecond before its deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // With 2.4 ms left this gives 3; a deadline already past gives 0, which callers treat as the
    // time-out.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads up to buffer.size() bytes before the deadline; the count read (short at end of stream
// or time-out).
std::size_t readUntil(int fd, std::span<std::byte> buffer, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::recv(fd, buffer.data() + done, buffer.size() - done, 0);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            continue;
        }
        // A return of 0 is end of stream and other errors are final; only a would-block or an
        // interruption goes on to wait.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            break;
        }
        pollfd one{fd, POLLIN, 0};
        const int wait = remainingMs(deadline);
        if (wait == 0 || (::poll(&one, 1, wait) == 0)) {
            break;
        }
    }
    return done;
}

bool writeAll(int fd, std::span<const std::byte> bytes, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE failure rather than a SIGPIPE that would end
        // the process.
        const ssize_t put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        pollfd one{fd, POLLOUT, 0};
        const int wait = remainingMs(deadline);
        if (wait == 0 || ::poll(&one, 1, wait) == 0) {
            return false;
        }
    }
    return true;
}

std::optional<std::int32_t> sendAndWait(const PortFolder& folder, Handle to, const Message& message,
                                        std::chrono::milliseconds timeout, const LogSink& log,
                                        Port* serving) {
    // Taken first, so the folder scan and the connect count against `timeout` too.
    const Clock::time_point deadline = Clock::now() + timeout;
    const auto path = socketOf(folder, to);
    sockaddr_un address{};
    if (!path || !fillAddress(*path, address)) {
        return std::nullopt;
    }
    // Non-blocking: a connect that would block fails at once, and all waiting below goes through
    // poll against the deadline.
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid() ||
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return std::nullopt;
    }
    // The folder is private, but a port run by someone else must not get our messages either.
    if (peerUid(fd.get()) != getuid()) {
        log("port: refused to send to " + path->filename().string() + ", run by another user");
        return std::nullopt;
    }
    if (!writeAll(fd.get(), wire::encodeRequest(message), deadline)) {
        return std::nullopt;
    }
    std::array<std::byte, wire::kAnswerSize> answer{};
    std::size_t got = 0;
    while (got < answer.size()) {
        std::array<pollfd, 2> watch{pollfd{fd.get(), POLLIN, 0},
                                    pollfd{serving ? serving->fd() : -1, POLLIN, 0}};
        const int wait = remainingMs(deadline);
        if (wait == 0) {
            return std::nullopt;
        }
        if (::poll(watch.data(), watch.size(), wait) < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (serving != nullptr && (watch[1].revents & POLLIN) != 0) {
            // The handler may run here, in the middle of this send; each connection served takes
            // up to two requestTimeouts, plus the handler's own time, out of this send's time.
            serving->processPending();
        }
        // POLLHUP and POLLERR also lead to recv, so a closed peer shows up as 0 or an error
        // instead of a spin until the deadline.
        if ((watch[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::recv(fd.get(), answer.data() + got, answer.size() - got, 0);
            if (n == 0) {
                return std::nullopt;  // refused: closed without an answer
            }
            if (n > 0) {
                got += static_cast<std::size_t>(n);
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return std::nullopt;
            }
        }
    }
    auto result = wire::decodeAnswer(answer);
    if (!result) {
        log("port: a malformed answer from " + path->filename().string() + " was ignored");
    }
    return result;
}

}  // namespace

Port::Port(PortFolder folder, std::string windowClass, std::string caption, Handler handler,
           PortOptions options)
    : folder_(std::move(folder)),
      class_(std::move(windowClass)),
      caption_(std::move(caption)),
      handler_(std::move(handler)),
      options_(std::move(options)) {
    if (!validClass(class_)) {
        throw std::invalid_argument("a port class is 1 to 40 of A-Z, a-z, 0-9, _: " + class_);
    }
    if (!options_.log) {
        options_.log = [](std::string_view) {};
    }
    // Taken before the sweep, so a leftover socket carrying this very handle, from an earlier
    // process with our pid, is removed too; bind would otherwise fail on its path.
    handle_ = nextHandle();
    // Sockets of processes that are gone, and any of a former process with our id, are stale.
    forEachPort(folder_, [&](const std::filesystem::path& path, const PortName& name) {
        // Sockets of every class are swept; removal errors are ignored, as another process may be
        // sweeping the same file.
        if (name.handle == handle_ || !processAlive(ownerOf(name.handle))) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    });
    socketPath_ = folder_.path() / socketName(class_, caption_, handle_);
    sockaddr_un address{};
    // Checked before the socket exists, so a too-long path throws with nothing to undo.
    if (!fillAddress(socketPath_, address)) {
        throw PortError("the port path is too long: " + socketPath_.string());
    }
    listen_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listen_.valid() ||
        ::bind(listen_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw PortError("cannot open the port " + socketPath_.string() + ": " +
                        std::strerror(errno));
    }
    ::chmod(socketPath_.c_str(), 0600);
    if (::listen(listen_.get(), 64) != 0) {
        // errno is saved because the remove below may change it before the message is built.
        const int error = errno;
        std::error_code ignored;
        // bind has already made the socket file, and a destructor never runs for a constructor
        // that throws.
        std::filesystem::remove(socketPath_, ignored);
        throw PortError("cannot listen on the port " + socketPath_.string() + ": " +
                        std::strerror(error));
    }
}

Port::~Port() {
    std::error_code ignored;
    std::filesystem::remove(socketPath_, ignored);
}

void Port::processPending() {
    for (;;) {
        UniqueFd connection(
            ::accept4(listen_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection.valid()) {
            // An interrupted accept, or a peer that gave up before it was accepted, is skipped;
            // any other failure ends the round.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;  // EAGAIN: nothing more waits
        }
        // Connections are served one after another on this thread, so each one delays the next.
        serveOne(std::move(connection));
    }
}

void Port::serveOne(UniqueFd connection) {
    const std::optional<uid_t> uid = peerUid(connection.get());
    // A peer whose user cannot be read gives none, which never equals allowedUid, and is logged as
    // unknown.
    if (uid != options_.allowedUid) {
        options_.log("port " + class_ + ": refused a peer of user " +
                     (uid ? std::to_string(*uid) : std::string("unknown")));
        return;
    }
    std::array<std::byte, wire::kRequestSize> request{};
    const Clock::time_point deadline = Clock::now() + options_.requestTimeout;
    const std::size_t got = readUntil(connection.get(), request, deadline);
    // Requests are fixed-size: fewer bytes by the deadline or by end of stream are refused before
    // the handler runs.
    if (got != request.size()) {
        options_.log("port " + class_ + ": refused a short message of " + std::to_string(got) +
                     " bytes");
        return;
    }
    const std::optional<Message> message = wire::decodeRequest(request);
    if (!message) {
        options_.log("port " + class_ + ": refused a malformed message");
        return;
    }
    // A port with no handler answers 0 to every well-formed request.
    const std::int32_t result = handler_ ? handler_(*message) : 0;
    // The sender may have given up already; that is its affair.
    writeAll(connection.get(), wire::encodeAnswer(result), Clock::now() + options_.requestTimeout);
}

std::optional<std::int32_t> Port::send(Handle to, const Message& message,
                                       std::chrono::milliseconds timeout) {
    return sendAndWait(folder_, to, message, timeout, options_.log, this);
}

std::optional<std::int32_t> sendMessage(const PortFolder& folder, Handle to, const Message& message,
                                        std::chrono::milliseconds timeout, const LogSink& log) {
    const LogSink quiet = [](std::string_view) {};
    // An empty log is swapped for a no-op, so sendAndWait can call it unchecked.
    return sendAndWait(folder, to, message, timeout, log ? log : quiet, nullptr);
}

std::optional<Handle> findPort(const PortFolder& folder, std::string_view windowClass,
                               std::optional<std::string_view> caption) {
    // Captions are compared by hash, since socket names carry only the hash.
    const std::optional<std::string> hash =
        caption ? std::optional<std::string>(captionHash(*caption)) : std::nullopt;
    std::optional<Handle> found;
    forEachPort(folder, [&](const std::filesystem::path&, const PortName& name) {
        // The first live match in directory order wins; sockets whose owners are dead are passed
        // over.
        if (!found && name.windowClass == windowClass && (!hash || name.captionHash == *hash) &&
            processAlive(ownerOf(name.handle))) {
            found = name.handle;
        }
    });
    return found;
}

bool portExists(const PortFolder& folder, Handle handle) {
    // The owner check needs no folder scan, so a handle whose process is gone gives false at once.
    return processAlive(ownerOf(handle)) && socketOf(folder, handle).has_value();
}

}  // namespace noctiva::companions::ports
