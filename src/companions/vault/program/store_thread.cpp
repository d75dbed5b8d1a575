#include "companions/vault/program/store_thread.hpp"

#include <utility>

namespace noctiva::companions::vault {

StoreThread::StoreThread(Open open) : thread_([this, open = std::move(open)] { run(open); }) {}

StoreThread::~StoreThread() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    thread_.join();
}

void StoreThread::post(Job job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StoreThread::run(const Open& open) {
    // Made and used on this thread only, and closed here too: a connection stays with the
    // thread that opened it.
    const std::unique_ptr<Store> store = open ? open() : nullptr;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(store.get());
    }
}

}  // namespace noctiva::companions::vault
