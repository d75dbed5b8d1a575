/*
 * Starts a program with one output stream piped back to the test, lets the test wait for text in
 * it, signal the program, and finally drain the stream and collect the exit status; the destructor
 * kills and reaps a program still running. parentOf reads a process's parent from /proc.
 */
#include "support/running_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/atomic_file.hpp"

extern char** environ;

namespace noctiva::test {

RunningProgram::RunningProgram(const std::vector<std::string>& argv, int stream) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    int pipefd[2] = {-1, -1};
    // On any start failure pid_ stays -1, so started() is false and finish() returns -1.
    if (::pipe(pipefd) != 0) {
        return;
    }
    const int other = stream == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], stream);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    posix_spawn_file_actions_addopen(&actions, other, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH: argv[0] must name the program's file.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipefd[1]);
    if (rc != 0) {
        ::close(pipefd[0]);
        return;
    }
    pid_ = pid;
    fd_ = pipefd[0];
}

RunningProgram::~RunningProgram() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool RunningProgram::readUntil(const std::string& needle, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[4096];
    // The needle is searched in everything read so far, including text from earlier calls.
    while (output_.find(needle) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (fd_ < 0 || left.count() <= 0) {
            return false;
        }
        pollfd ready{fd_, POLLIN, 0};
        // Polls at most 100 ms at a time so the deadline is checked again; a timeout or
        // interrupted poll just loops.
        if (::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 100))) <= 0) {
            continue;
        }
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        // End of stream or a read error: the needle can no longer arrive.
        if (n <= 0) {
            return false;
        }
        output_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

void RunningProgram::signal(int sig) const {
    if (pid_ > 0) {
        ::kill(pid_, sig);
    }
}

int RunningProgram::finish() {
    if (fd_ >= 0) {
        char buf[4096];
        // Blocks until the program closes the stream, usually by exiting, then reaps it.
        for (ssize_t n = 0; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
            output_.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd_);
        fd_ = -1;
    }
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t parentOf(pid_t pid) {
    std::string stat;
    if (!base::readWholeFile("/proc/" + std::to_string(pid) + "/stat", stat)) {
        return -1;
    }
    // "pid (name) state ppid ...": the name may hold blanks, so count from its closing bracket.
    const std::size_t close = stat.rfind(')');
    int ppid = -1;
    if (close == std::string::npos ||
        std::sscanf(stat.c_str() + close + 1, " %*c %d", &ppid) != 1) {
        return -1;
    }
    return ppid;
}

}  // namespace noctiva::test
