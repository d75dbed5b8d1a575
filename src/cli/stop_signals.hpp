#pragma once

#include <signal.h>

namespace noctiva::cli {

// While it lives, SIGINT and SIGTERM no longer end the process; they are counted, and the
// command's loop asks for the count and stops in its own way (a render drops its unfinished
// file, play fades out). SIGPIPE is ignored meanwhile: a reader of the event lines that goes
// away must not kill a render half-way or cut the air. The previous handlers come back when it
// ends.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Signals received since construction.
    int Count() const;

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
    struct sigaction oldPipe_ {};
};

}  // namespace noctiva::cli
