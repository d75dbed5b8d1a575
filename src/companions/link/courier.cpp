/*
 * Delivers queued messages in order on one background thread, so senders never wait. send appends
 * under the mutex and wakes the thread. run sends each letter with the lock released. The
 * destructor sets closing_, and the thread drains the queue before returning, so join waits for
 * every pending send.
 */
#include "companions/link/courier.hpp"

#include <utility>

#include "companions/ports/port.hpp"

namespace noctiva::companions::link {

Courier::Courier() : thread_([this] { run(); }) {}

Courier::~Courier() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Courier::send(ports::PortFolder folder, ports::Handle to, ports::Message message,
                   std::chrono::milliseconds timeout) {
    {
        const std::lock_guard lock(mutex_);
        letters_.push_back(Letter{std::move(folder), to, message, timeout});
    }
    wake_.notify_one();
}

void Courier::run() {
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return closing_ || !letters_.empty(); });
        if (letters_.empty()) {
            return;  // closing, and everything delivered
        }
        Letter letter = std::move(letters_.front());
        letters_.pop_front();
        lock.unlock();
        ports::sendMessage(letter.folder, letter.to, letter.message, letter.timeout);
    }
}

}  // namespace noctiva::companions::link
