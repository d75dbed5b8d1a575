#pragma once

// Counts the heap allocations a benchmark makes while `g_counting` is set, to show that the
// audio thread's work allocates nothing. Include it in exactly one file of a benchmark program:
// it replaces the global operator new and delete of that program. The replacement pairs malloc
// with free, which GCC cannot see across the replaced operators.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// The allocations `work` makes.
template <typename Work>
long AllocationsOf(Work&& work) {
    g_allocations = 0;
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations.load();
}

// One iteration of a benchmark that times the audio thread's call alone: `prepare` runs with the
// timer stopped, then `call` is timed with its allocations counted, which are returned.
template <typename Prepare, typename Call>
long TimedCallAllocations(benchmark::State& state, Prepare&& prepare, Call&& call) {
    state.PauseTiming();
    prepare();
    const long allocations = AllocationsOf([&] {
        state.ResumeTiming();
        call();
        state.PauseTiming();
    });
    state.ResumeTiming();
    return allocations;
}
}  // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
