#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <poll.h>

#include "companions/ports/port.hpp"
#include "companions/ports/port_folder.hpp"
#include "support/scoped_env.hpp"

namespace noctiva::test {

// A private port folder of its own under /tmp (socket paths must stay short), removed after.
class TempPortFolder {
  public:
    TempPortFolder() {
        std::string pattern = "/tmp/nct-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempPortFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempPortFolder(const TempPortFolder&) = delete;
    TempPortFolder& operator=(const TempPortFolder&) = delete;

    companions::ports::PortFolder folder() const { return companions::ports::PortFolder(path_); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The user's runtime folder, for a test that starts companion programs: a private folder under
// /tmp named by XDG_RUNTIME_DIR while it lives, so that the ports of those programs and the
// test's own meet there and nowhere else. Removed after, with the variable put back.
class PrivateRuntime {
  public:
    PrivateRuntime() : xdg_("XDG_RUNTIME_DIR", folder_.path().string()) {}

    bool created() const { return !folder_.path().empty(); }

  private:
    TempPortFolder folder_;
    ScopedEnv xdg_;
};

// Waits for a program just started to open its port, looking for it the way the player does;
// none when no such port appeared within `timeout`.
inline std::optional<companions::ports::Handle> waitForPort(
    const companions::ports::PortFolder& folder, std::string_view windowClass,
    std::optional<std::string_view> caption = std::nullopt,
    std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto found = companions::ports::findPort(folder, windowClass, caption)) {
            return found;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Lines a port or area logged, safe to fill from another thread.
class LogLines {
  public:
    companions::ports::LogSink sink() {
        return [this](std::string_view line) {
            const std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        };
    }
    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    // How many lines hold `part`.
    std::size_t count(std::string_view part) const {
        std::size_t n = 0;
        for (const auto& line : lines()) {
            if (line.find(part) != std::string::npos) {
                ++n;
            }
        }
        return n;
    }
    bool contains(std::string_view part) const { return count(part) > 0; }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Runs a port's loop on a thread of its own, as a companion program would.
class PortLoop {
  public:
    explicit PortLoop(companions::ports::Port& port)
        : thread_([this, &port] {
              while (!stop_) {
                  pollfd one{port.fd(), POLLIN, 0};
                  if (::poll(&one, 1, 20) > 0) {
                      port.processPending();
                  }
              }
          }) {}
    ~PortLoop() {
        stop_ = true;
        thread_.join();
    }
    PortLoop(const PortLoop&) = delete;
    PortLoop& operator=(const PortLoop&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace noctiva::test
