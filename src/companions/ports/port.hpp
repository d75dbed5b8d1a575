#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "companions/ports/log_sink.hpp"
#include "companions/ports/messages.hpp"
#include "companions/ports/port_folder.hpp"
#include "companions/ports/unique_fd.hpp"

namespace noctiva::companions::ports {

// How long a send waits for its answer unless told otherwise: no longer than the player ever
// waits for a companion to start.
inline constexpr std::chrono::milliseconds kDefaultSendTimeout{5000};

struct PortOptions {
    LogSink log = stderrLog();
    // Only peers running as this user are served; anyone else is refused and logged.
    uid_t allowedUid = getuid();
    // How long a connected peer may take to write its request before it is dropped.
    std::chrono::milliseconds requestTimeout{200};
};

// A program's mailbox, in place of a top-level window: a listening local socket in the port
// folder, named after the window class, the caption and a numeric handle, so that others can
// find it by class and caption and send to it by handle.
//
// The owner watches fd() (poll, QSocketNotifier) and calls processPending() when it is readable;
// every waiting request is read, checked and handed to the handler, whose int32 is the answer.
// A port is used from one thread.
class Port {
  public:
    using Handler = std::function<std::int32_t(const Message&)>;

    // Throws PortError when the socket cannot be made, std::invalid_argument for a class name
    // outside [A-Za-z0-9_]. Stale sockets of dead processes in the folder are removed first.
    Port(PortFolder folder, std::string windowClass, std::string caption, Handler handler,
         PortOptions options = {});
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    Handle handle() const { return handle_; }
    int fd() const { return listen_.get(); }
    const PortFolder& folder() const { return folder_; }
    const std::string& windowClass() const { return class_; }
    const std::string& caption() const { return caption_; }

    // Serves every request waiting now; returns at once when none is.
    void processPending();

    // Sends to the port `to` and waits for its answer: none when there is no such port, it
    // refused the message, or `timeout` passed. While it waits, this port's own requests are
    // still served, so a peer may send to us before it answers.
    std::optional<std::int32_t> send(Handle to, const Message& message,
                                     std::chrono::milliseconds timeout = kDefaultSendTimeout);

  private:
    void serveOne(UniqueFd connection);

    PortFolder folder_;
    std::string class_;
    std::string caption_;
    Handler handler_;
    PortOptions options_;
    Handle handle_ = 0;
    std::filesystem::path socketPath_;
    UniqueFd listen_;
};

// A send from a program without a port of its own (nothing is served while it waits).
std::optional<std::int32_t> sendMessage(const PortFolder& folder, Handle to, const Message& message,
                                        std::chrono::milliseconds timeout = kDefaultSendTimeout,
                                        const LogSink& log = stderrLog());

// A live port of this class, and of this caption when one is given (any caption otherwise).
std::optional<Handle> findPort(const PortFolder& folder, std::string_view windowClass,
                               std::optional<std::string_view> caption = std::nullopt);

// Whether the port `handle` is still open.
bool portExists(const PortFolder& folder, Handle handle);

}  // namespace noctiva::companions::ports
