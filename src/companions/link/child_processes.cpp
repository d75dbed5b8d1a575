/*
 * Starts companion programs with posix_spawn and keeps their pids so that only its own children
 * get SIGTERM. start builds the argument vector with the program path as argv[0] and resets the
 * child's signal mask and handlers. reap polls each pid without blocking and drops those that
 * ended. running reaps first, so an exited child no longer counts. The destructor reaps once but
 * does not wait for children still running.
 */
#include "companions/link/child_processes.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

extern char** environ;

namespace noctiva::companions::link {

std::filesystem::path companionFolder() {
    // An empty NOCTIVA_COMPANION_DIR is treated as unset.
    if (const char* folder = std::getenv("NOCTIVA_COMPANION_DIR"); folder && folder[0] != '\0') {
        return folder;
    }
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the executable link cannot be read, the working directory is used; if that also fails,
    // the result is an empty path.
    return error ? std::filesystem::current_path(error) : self.parent_path();
}

ChildProcesses::~ChildProcesses() {
    reap();
}

pid_t ChildProcesses::start(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments, std::string& error) {
    // argv points into these strings, so texts must outlive the posix_spawn call.
    std::vector<std::string> texts;
    texts.push_back(program.string());
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(texts.size() + 1);
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    // A companion starts with the default signal handling and mask, whatever ours are now.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Every signal is reset to default in the child, so a SIGPIPE ignored by StopSignals is not
    // passed on.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int result =
        posix_spawn(&pid, texts.front().c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        // posix_spawn returns its error number instead of setting errno.
        error = "cannot start " + texts.front() + ": " + std::strerror(result);
        return -1;
    }
    children_.push_back(pid);
    return pid;
}

void ChildProcesses::stop(pid_t pid) {
    if (std::find(children_.begin(), children_.end(), pid) != children_.end()) {
        ::kill(pid, SIGTERM);
    }
}

void ChildProcesses::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // WNOHANG returns 0 for a child still running, which keeps it. ECHILD means the pid is no
        // longer ours to wait for, so it is dropped too.
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

bool ChildProcesses::running(pid_t pid) {
    reap();
    return std::find(children_.begin(), children_.end(), pid) != children_.end();
}

}  // namespace noctiva::companions::link
