#include "app/termination_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace noctiva::app {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// What the handler may touch: the pipe's write end, set while a TerminationSignals lives, and
// whether a signal already came. A signal handler can reach nothing but such process-wide values.
std::atomic<int> handlerPipe{-1};
std::atomic<bool> signalled{false};

extern "C" void onTerminationSignal(int signalNumber) {
    if (signalled.exchange(true)) {
        // The close the first signal asked for has not finished: end now, as the signal means.
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    const int saved = errno;
    const int fd = handlerPipe.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    std::array<int, 2> fds{-1, -1};
    if (handlerPipe.load() != -1 || ::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "noctiva: SIGTERM will not close the player cleanly\n");
        return;
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    signalled = false;
    handlerPipe = writeFd_;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals) {
        ::sigaction(s, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (readFd_ < 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals) {
        ::sigaction(s, &action, nullptr);
    }
    handlerPipe = -1;
    notifier_.reset();
    ::close(readFd_);
    ::close(writeFd_);
}

void TerminationSignals::readPipe() {
    unsigned char byte = 0;
    while (::read(readFd_, &byte, 1) == 1) {
        Q_EMIT terminationRequested(byte);
    }
}

}  // namespace noctiva::app
