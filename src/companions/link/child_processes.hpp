#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace noctiva::companions::link {

// The folder the companion programs are found in: $NOCTIVA_COMPANION_DIR when set (tests point
// it at their own programs), else the folder of this program's executable.
std::filesystem::path companionFolder();

// Programs this process started. Each is started from an argument vector (never a shell), and
// every one that has ended is reaped by reap(), so no zombie is left behind while we run.
class ChildProcesses {
  public:
    ChildProcesses() = default;
    ~ChildProcesses();
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // The new process's id, or -1 with `error` set (the program is missing, not executable...).
    pid_t start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                std::string& error);
    // Asks a child of ours to end (SIGTERM); nothing when it is not ours.
    void stop(pid_t pid);
    void reap();
    bool running(pid_t pid);

  private:
    std::vector<pid_t> children_;
};

}  // namespace noctiva::companions::link
