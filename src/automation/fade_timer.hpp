#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace noctiva::automation {

// The periodic timer of the fade ramp: steps of 1 to 100 ms with little jitter. One timer runs at
// a time. Kill may be called from inside the callback; it never waits for a callback to finish,
// so a callback that takes a lock another thread holds cannot deadlock against Kill.
class FadeTimer {
  public:
    using Callback = std::function<void()>;
    virtual ~FadeTimer() = default;
    // Calls `callback` every intervalMs, the first time firstDelayMs + intervalMs from now;
    // returns the timer's id, never 0.
    virtual std::uint32_t Start(int intervalMs, int firstDelayMs, Callback callback) = 0;
    virtual void Kill(std::uint32_t id) = 0;
    // Stops any timer and returns once no callback runs any more (for the owner of the callback
    // before it goes away; never call it from a callback or while holding a lock it takes).
    virtual void Quiesce() = 0;
};

// A thread that keeps absolute deadlines (steady clock), so steps do not drift.
class ThreadFadeTimer final : public FadeTimer {
  public:
    ThreadFadeTimer();
    ~ThreadFadeTimer() override;
    std::uint32_t Start(int intervalMs, int firstDelayMs, Callback callback) override;
    void Kill(std::uint32_t id) override;
    void Quiesce() override;

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool inCallback_ = false;
    std::condition_variable idle_;
    std::uint32_t nextId_ = 1;
    std::uint32_t activeId_ = 0;
    int intervalMs_ = 0;
    Callback callback_;
    std::chrono::steady_clock::time_point deadline_;
    // Last: the thread starts once every member it reads is initialised.
    std::thread thread_;
};

// Runs on a virtual clock: the offline driver asks for the next deadline and fires what is due.
class VirtualFadeTimer final : public FadeTimer {
  public:
    std::uint32_t Start(int intervalMs, int firstDelayMs, Callback callback) override;
    void Kill(std::uint32_t id) override;
    void Quiesce() override { activeId_ = 0; }
    // The virtual time (ms) of the next step, or -1 when no timer runs.
    std::int64_t NextDeadline() const { return activeId_ != 0 ? deadlineMs_ : -1; }
    // Sets the virtual time and fires every step due by then, in order.
    void AdvanceTo(std::int64_t nowMs);
    void SetNow(std::int64_t nowMs) { nowMs_ = nowMs; }

  private:
    std::uint32_t nextId_ = 1;
    std::uint32_t activeId_ = 0;
    int intervalMs_ = 0;
    std::int64_t nowMs_ = 0;
    std::int64_t deadlineMs_ = 0;
    Callback callback_;
};

}  // namespace noctiva::automation
