#pragma once
// A program started by a test that keeps running while the test acts on it: one of its output
// streams comes back through a pipe, the other goes to /dev/null. The destructor ends a program
// the test left running, so a failed assertion never leaves a child behind.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace noctiva::test {

class RunningProgram {
  public:
    // `stream` is STDOUT_FILENO or STDERR_FILENO: the one read back.
    RunningProgram(const std::vector<std::string>& argv, int stream);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads until the text read so far holds `needle`, the stream ends, or `timeout` passes.
    bool readUntil(const std::string& needle,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void signal(int sig) const;
    // Reads the stream to its end and waits for the program: its exit status, -1 when a signal
    // ended it.
    int finish();
    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string output_;
};

// The parent of process `pid`, from /proc; -1 when it is gone. A test that makes a program start
// another one checks by it whose child the new process is.
pid_t parentOf(pid_t pid);

}  // namespace noctiva::test
