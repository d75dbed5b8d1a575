// The process priority of the output settings reaches every thread of the program, while the
// threads raised for the air keep their lead. Each case runs in a child process, so the test
// program's own priority is never changed.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "audio/thread_priority.hpp"
#include "engine/output_setup.hpp"

namespace noctiva::engine {
namespace {

// A thread that sets its own nice value, tells its kernel id, and waits until it is let go.
class WaitingThread {
  public:
    explicit WaitingThread(int nice)
        : thread_([this, nice] {
              setpriority(PRIO_PROCESS, 0, nice);
              tid_ = audio::currentThreadId();
              while (!quit_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {
        while (tid_ == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~WaitingThread() {
        quit_ = true;
        thread_.join();
    }
    WaitingThread(const WaitingThread&) = delete;
    WaitingThread& operator=(const WaitingThread&) = delete;
    int nice() const { return getpriority(PRIO_PROCESS, static_cast<id_t>(tid_.load())); }

  private:
    std::atomic<pid_t> tid_{0};
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

// In the child: "Idle" is applied with one ordinary thread and one raised like a decoder; the
// child exits 0 when every thread got what it should, and says what it saw otherwise.
[[noreturn]] void applyIdleAndCheck() {
    const bool mayRaise = setpriority(PRIO_PROCESS, 0, 0) == 0 &&
                          setpriority(PRIO_PROCESS, 0, audio::kDecoderNice) == 0 &&
                          setpriority(PRIO_PROCESS, 0, 0) == 0;
    const WaitingThread ordinary(0);
    const WaitingThread decoder(mayRaise ? audio::kDecoderNice : 0);
    const int caller = ApplyPriority(0);
    const int expectedDecoder = mayRaise ? audio::kDecoderNice : 19;
    std::fprintf(stderr, "caller %d ordinary %d decoder %d\n", caller, ordinary.nice(),
                 decoder.nice());
    std::_Exit(caller == 19 && ordinary.nice() == 19 && decoder.nice() == expectedDecoder ? 0 : 1);
}

TEST(ProcessPriority, IdleReachesEveryThreadWhileRaisedThreadsKeepTheirLead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(applyIdleAndCheck(), ::testing::ExitedWithCode(0), "caller 19 ordinary 19");
}

}  // namespace
}  // namespace noctiva::engine
