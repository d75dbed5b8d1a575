#pragma once

#include <sys/types.h>

namespace noctiva::audio {

// How a thread is scheduled.
struct ThreadPriority {
    enum class Kind { Normal, Nice, RealTime };
    Kind kind = Kind::Normal;
    int value = 0;  // the SCHED_FIFO priority (RealTime) or the nice value (Nice)
};

// What a thread does for the air, most urgent first: the output thread must never miss its
// period; the decoders must keep their buffers ahead of it, but they have half a second of room.
enum class ThreadRole { Output, Decoder };

// The output thread's SCHED_FIFO priority: above every ordinary thread, and modest among real-time
// ones (the sound server's own threads run near it).
inline constexpr int kOutputRealTimePriority = 10;
// Nice values for when real-time scheduling is not permitted.
inline constexpr int kOutputNice = -15;
inline constexpr int kDecoderNice = -10;

// The kernel's id of the calling thread.
pid_t currentThreadId();

// Raises thread `tid` of this process as far as the system permits for its role, and reports what
// it got. The output thread gets SCHED_FIFO (at kOutputRealTimePriority, or the highest that
// RLIMIT_RTPRIO allows), else the lowest nice value down to kOutputNice that RLIMIT_NICE allows.
// A decoder runs in the normal class at a nice value down to kDecoderNice. A refusal is not an
// error: the thread keeps what it had. Never blocks; safe to call once from the thread itself.
ThreadPriority raiseThread(pid_t tid, ThreadRole role);

// Sets the nice value of every thread of this process that runs in the normal class, as a
// process priority is meant to reach all of its threads (on Linux a nice value belongs to one
// thread). Threads raised above the calling thread's nice value for the air (the decoders, an
// output outside real time) keep their lead: they go no lower than they are. Real-time threads
// are left alone. A change the system refuses leaves that thread as it was. Returns the calling
// thread's nice value afterwards.
int setProcessNice(int nice);

// The scheduling that thread `tid` has now.
ThreadPriority threadPriority(pid_t tid);

// While it lives, the calling thread runs at the output's real-time priority (where permitted),
// so that threads created meanwhile inherit it: the callback and I/O threads that a sound
// library starts inside its open and start calls, which cannot be reached otherwise. The
// calling thread gets its own scheduling back afterwards.
class InheritedOutputPriority {
  public:
    InheritedOutputPriority();
    ~InheritedOutputPriority();
    InheritedOutputPriority(const InheritedOutputPriority&) = delete;
    InheritedOutputPriority& operator=(const InheritedOutputPriority&) = delete;
    // Whether the calling thread runs in real time meanwhile (so the threads it starts do too).
    bool realTime() const { return realTime_; }

  private:
    bool raised_ = false;
    bool realTime_ = false;
    int policy_ = 0;
    int priority_ = 0;
    int nice_ = 0;
};

}  // namespace noctiva::audio
