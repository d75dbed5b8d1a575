#include "audio/thread_priority.hpp"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>

namespace noctiva::audio {

namespace {

// Puts the thread in SCHED_FIFO at `wanted`, or, without the privilege, at the highest priority
// up to it that RLIMIT_RTPRIO grants; false when neither is permitted.
bool setFifo(pid_t tid, int wanted, bool inheritable) {
    const int flags = inheritable ? 0 : SCHED_RESET_ON_FORK;
    sched_param param{};
    param.sched_priority = wanted;
    if (sched_setscheduler(tid, SCHED_FIFO | flags, &param) == 0) {
        return true;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) {
        return false;
    }
    param.sched_priority = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, wanted));
    return sched_setscheduler(tid, SCHED_FIFO | flags, &param) == 0;
}

int niceOf(pid_t tid) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    return errno == 0 ? nice : 0;
}

// Lowers the thread's nice value towards `wanted`, as far as RLIMIT_NICE lets an unprivileged
// process go (a nice value is per thread on Linux).
void lowerNice(pid_t tid, int wanted) {
    const int current = niceOf(tid);
    if (current <= wanted) {
        return;
    }
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), wanted) == 0) {
        return;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) {
        return;
    }
    // RLIMIT_NICE n allows nice values down to 20 - n.
    const int floor = 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40));
    const int allowed = std::max(wanted, floor);
    if (allowed < current) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), allowed);
    }
}

bool isRealTime(int policy) {
    policy &= ~SCHED_RESET_ON_FORK;
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

}  // namespace

pid_t currentThreadId() {
    return gettid();
}

ThreadPriority threadPriority(pid_t tid) {
    const int policy = sched_getscheduler(tid);
    if (policy >= 0 && isRealTime(policy)) {
        sched_param param{};
        sched_getparam(tid, &param);
        return ThreadPriority{ThreadPriority::Kind::RealTime, param.sched_priority};
    }
    const int nice = niceOf(tid);
    return nice != 0 ? ThreadPriority{ThreadPriority::Kind::Nice, nice} : ThreadPriority{};
}

ThreadPriority raiseThread(pid_t tid, ThreadRole role) {
    if (role == ThreadRole::Output) {
        if (!isRealTime(std::max(0, sched_getscheduler(tid))) &&
            !setFifo(tid, kOutputRealTimePriority, false)) {
            lowerNice(tid, kOutputNice);
        }
        return threadPriority(tid);
    }
    // A decoder works in bursts that may be long (a file's first seconds, a seek): it stays in
    // the normal class, where it cannot starve the rest of the system, even when it was started
    // by a thread that ran in real time.
    if (isRealTime(std::max(0, sched_getscheduler(tid)))) {
        sched_param param{};
        sched_setscheduler(tid, SCHED_OTHER, &param);
    }
    lowerNice(tid, kDecoderNice);
    return threadPriority(tid);
}

int setProcessNice(int nice) {
    const pid_t self = currentThreadId();
    const int base = niceOf(self);
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        pid_t tid = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), tid).ec != std::errc{} ||
            tid == self) {
            continue;
        }
        const int policy = sched_getscheduler(tid);
        if (policy < 0 || isRealTime(policy)) {
            continue;  // gone meanwhile, or the air's real-time thread
        }
        const int current = niceOf(tid);
        const int wanted = current < base ? std::min(current, nice) : nice;
        if (wanted != current) {
            setpriority(PRIO_PROCESS, static_cast<id_t>(tid), wanted);
        }
    }
    setpriority(PRIO_PROCESS, static_cast<id_t>(self), nice);
    return niceOf(self);
}

InheritedOutputPriority::InheritedOutputPriority() {
    policy_ = sched_getscheduler(0);
    if (policy_ < 0 || isRealTime(policy_)) {
        realTime_ = policy_ >= 0;
        return;
    }
    sched_param param{};
    sched_getparam(0, &param);
    priority_ = param.sched_priority;
    nice_ = niceOf(0);
    realTime_ = setFifo(0, kOutputRealTimePriority, true);
    if (!realTime_) {
        lowerNice(0, kOutputNice);
    }
    raised_ = true;
}

InheritedOutputPriority::~InheritedOutputPriority() {
    if (!raised_) {
        return;
    }
    // Giving up a priority is always permitted.
    sched_param param{};
    param.sched_priority = priority_;
    sched_setscheduler(0, policy_, &param);
    setpriority(PRIO_PROCESS, 0, nice_);
}

}  // namespace noctiva::audio
