/*
 * Provides two fade timers. ThreadFadeTimer calls back on its own thread against absolute
 * steady-clock deadlines; VirtualFadeTimer fires when an offline driver advances its clock. In
 * both, Start replaces any running timer, and Kill stops it only while its id is still the active
 * one, so an id from an earlier Start is ignored. The thread timer keeps all shared state under
 * one mutex and runs the callback with the mutex released, setting inCallback_ so that Quiesce can
 * wait it out.
 */
#include "automation/fade_timer.hpp"

#include <algorithm>

namespace noctiva::automation {

ThreadFadeTimer::ThreadFadeTimer() : thread_([this] { Loop(); }) {}

ThreadFadeTimer::~ThreadFadeTimer() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::uint32_t ThreadFadeTimer::Start(int intervalMs, int firstDelayMs, Callback callback) {
    std::lock_guard lock(mutex_);
    activeId_ = nextId_++;
    // 0 means "no timer", so the id counter skips it when it wraps.
    if (nextId_ == 0) {
        nextId_ = 1;
    }
    intervalMs_ = std::max(1, intervalMs);
    callback_ = std::move(callback);
    deadline_ = std::chrono::steady_clock::now() +
                std::chrono::milliseconds(intervalMs_ + std::max(0, firstDelayMs));
    wake_.notify_all();
    return activeId_;
}

void ThreadFadeTimer::Kill(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    if (id == activeId_) {
        activeId_ = 0;
    }
}

void ThreadFadeTimer::Quiesce() {
    std::unique_lock lock(mutex_);
    activeId_ = 0;
    idle_.wait(lock, [this] { return !inCallback_; });
}

void ThreadFadeTimer::Loop() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (activeId_ == 0) {
            wake_.wait(lock);
            continue;
        }
        // A wake before the deadline (Start, Kill, quit or a spurious one) loops back to check the
        // state again.
        if (wake_.wait_until(lock, deadline_) != std::cv_status::timeout &&
            std::chrono::steady_clock::now() < deadline_) {
            continue;  // woken early: a new timer, a kill, or the end
        }
        if (activeId_ == 0 || quit_) {
            continue;
        }
        // The next deadline counts from the previous one rather than from now, so late calls do
        // not shift later steps.
        deadline_ += std::chrono::milliseconds(intervalMs_);
        // A copy, so a Start that replaces callback_ meanwhile cannot destroy the function being
        // run.
        Callback callback = callback_;
        inCallback_ = true;
        // Unlocked, so the callback may call Kill or Start without deadlocking on mutex_.
        lock.unlock();
        callback();
        lock.lock();
        inCallback_ = false;
        idle_.notify_all();
    }
}

std::uint32_t VirtualFadeTimer::Start(int intervalMs, int firstDelayMs, Callback callback) {
    activeId_ = nextId_++;
    intervalMs_ = std::max(1, intervalMs);
    callback_ = std::move(callback);
    deadlineMs_ = nowMs_ + intervalMs_ + std::max(0, firstDelayMs);
    return activeId_;
}

void VirtualFadeTimer::Kill(std::uint32_t id) {
    if (id == activeId_) {
        activeId_ = 0;
    }
}

void VirtualFadeTimer::AdvanceTo(std::int64_t nowMs) {
    nowMs_ = nowMs;
    // Deadline 100, interval 50 and AdvanceTo(220) fire at 100, 150 and 200, leaving 250 next; a
    // callback that kills stops the loop.
    while (activeId_ != 0 && deadlineMs_ <= nowMs_) {
        deadlineMs_ += intervalMs_;
        Callback callback = callback_;
        callback();
    }
}

}  // namespace noctiva::automation
