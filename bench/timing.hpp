#pragma once

// Clocks and timing steps the benchmarks share: wall and processor time in the units the
// figures are reported in, work kept out of the timed part of an iteration, and percentiles of
// per-call times.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace noctiva::bench {

using Clock = std::chrono::steady_clock;

// Wall time from `start` until now, in milliseconds.
inline double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time the calling process has used so far (all its threads, user and system), in
// seconds: unlike wall time, a busy machine does not inflate it.
inline double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs `work` with the iteration's timer stopped: preparing what the timed part works on, or
// putting it back for the next iteration.
template <typename Work>
void Untimed(benchmark::State& state, Work&& work) {
    state.PauseTiming();
    work();
    state.ResumeTiming();
}

// The sample at `share` (0..1) of the sorted values, taking the lower one between two; 0 when
// there are none.
inline double Percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[index];
}

}  // namespace noctiva::bench
