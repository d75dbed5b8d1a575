#include "cli/stop_signals.hpp"

#include <atomic>

namespace noctiva::cli {

namespace {

// A signal handler can reach nothing but a lock-free atomic of static storage; this counter
// is the one piece of process-wide state, and only StopSignals touches it.
std::atomic<int> receivedSignals{0};
static_assert(std::atomic<int>::is_always_lock_free);

void countSignal(int) {
    receivedSignals.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

StopSignals::StopSignals() {
    receivedSignals.store(0);
    struct sigaction action {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a write of the output is not cut short by the signal.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &oldPipe_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGPIPE, &oldPipe_, nullptr);
}

int StopSignals::Count() const {
    return receivedSignals.load(std::memory_order_relaxed);
}

}  // namespace noctiva::cli
