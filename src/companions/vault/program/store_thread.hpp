#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "companions/vault/store.hpp"

namespace noctiva::companions::vault {

// The library window's connection to its store, on a thread of its own: a query over a large
// library, or a PostgreSQL server across the network, may take seconds, and the window's thread
// must not wait for it. The store is opened on that thread first; the jobs posted run there one
// after another, in order, each given the store (null when it could not be opened). A job hands
// its result back to the window itself.
class StoreThread {
  public:
    using Open = std::function<std::unique_ptr<Store>()>;
    using Job = std::function<void(Store*)>;

    // `open` runs on the store's thread, before any job; what it throws is lost, so it catches.
    explicit StoreThread(Open open);
    // Finishes the job under way; those still waiting are dropped.
    ~StoreThread();
    StoreThread(const StoreThread&) = delete;
    StoreThread& operator=(const StoreThread&) = delete;

    void post(Job job);

  private:
    void run(const Open& open);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::thread thread_;  // last: started once the rest is made
};

}  // namespace noctiva::companions::vault
