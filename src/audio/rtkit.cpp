/*
 * Asks RealtimeKit on the system D-Bus to make one thread real-time, loading libsystemd with
 * dlopen at the time of the call. The function reads the broker's highest priority and run-time
 * bound and lowers this process's RLIMIT_RTTIME hard limit to that bound. Only then does it call
 * MakeThreadRealtime with the thread id. The library handle, the bus, the error and the reply are
 * released on every return path.
 */
#include "audio/rtkit.hpp"

#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace noctiva::audio {

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kObject = "/org/freedesktop/RealtimeKit1";
constexpr const char* kInterface = "org.freedesktop.RealtimeKit1";

// The parts of sd-bus (libsystemd) used here, with the library's own signatures.
struct SdBusError {
    // Filled in by sd-bus and zero-initialised before first use; the three fields follow the
    // library's layout.
    const char* name = nullptr;
    const char* message = nullptr;
    int needFree = 0;
};
struct SdBus;
struct SdBusMessage;
using OpenSystemFn = int (*)(SdBus**);
using CloseFn = SdBus* (*)(SdBus*);
using GetTrivialFn = int (*)(SdBus*, const char*, const char*, const char*, const char*,
                             SdBusError*, char, void*);
using CallMethodFn = int (*)(SdBus*, const char*, const char*, const char*, const char*,
                             SdBusError*, SdBusMessage**, const char*, ...);
using MessageUnrefFn = SdBusMessage* (*)(SdBusMessage*);
using ErrorFreeFn = void (*)(SdBusError*);

// A unique_ptr holding null never calls this, so a failed dlopen closes nothing.
struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

template <typename Fn>
Fn symbol(void* library, const char* name) {
    // Null when the library lacks the name; every result is checked below.
    return reinterpret_cast<Fn>(dlsym(library, name));
}

}  // namespace

bool makeRealTimeThroughRtkit(pid_t tid, int priority) {
    const std::unique_ptr<void, LibraryCloser> library(
        dlopen("libsystemd.so.0", RTLD_LAZY | RTLD_LOCAL));
    if (!library) {
        return false;
    }
    const auto openSystem = symbol<OpenSystemFn>(library.get(), "sd_bus_open_system");
    const auto close = symbol<CloseFn>(library.get(), "sd_bus_flush_close_unref");
    const auto getTrivial = symbol<GetTrivialFn>(library.get(), "sd_bus_get_property_trivial");
    const auto callMethod = symbol<CallMethodFn>(library.get(), "sd_bus_call_method");
    const auto messageUnref = symbol<MessageUnrefFn>(library.get(), "sd_bus_message_unref");
    const auto errorFree = symbol<ErrorFreeFn>(library.get(), "sd_bus_error_free");
    // All six symbols must be present, or no bus call is made.
    if (!openSystem || !close || !getTrivial || !callMethod || !messageUnref || !errorFree) {
        return false;
    }
    SdBus* raw = nullptr;
    if (openSystem(&raw) < 0 || raw == nullptr) {
        return false;
    }
    const std::unique_ptr<SdBus, CloseFn> bus(raw, close);

    SdBusError error;
    std::int32_t maxPriority = 0;
    const int gotPriority = getTrivial(bus.get(), kService, kObject, kInterface,
                                       "MaxRealtimePriority", &error, 'i', &maxPriority);
    // Freed after each call so the same error struct starts empty for the next one.
    errorFree(&error);
    std::int64_t maxRunUs = 0;
    const int gotRunTime = getTrivial(bus.get(), kService, kObject, kInterface, "RTTimeUSecMax",
                                      &error, 'x', &maxRunUs);
    errorFree(&error);
    // 'i' fills a 32-bit int and 'x' a 64-bit one, matching the locals; a broker offering priority
    // 0 or no run-time bound is treated as unable to serve.
    if (gotPriority < 0 || gotRunTime < 0 || maxPriority < 1 || maxRunUs <= 0) {
        return false;
    }
    // The broker only serves a process that bounds how long a real-time thread may run without
    // sleeping (the output thread sleeps every period, so the bound never bites).
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) {
        return false;
    }
    const auto bound = static_cast<rlim_t>(maxRunUs);
    // With an infinite hard limit and a broker bound of 200000 us, the soft limit becomes
    // min(soft, 200000) and the hard limit 200000; a hard limit already at or below the bound is
    // left alone.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > bound) {
        limit.rlim_cur = std::min(limit.rlim_cur, bound);
        limit.rlim_max = bound;
        if (setrlimit(RLIMIT_RTTIME, &limit) != 0) {
            return false;
        }
    }
    SdBusMessage* reply = nullptr;
    // "tu" reads a uint64 and a uint32 through varargs, hence the exact casts; asking for 80 when
    // the broker allows 20 requests 20.
    const int made = callMethod(bus.get(), kService, kObject, kInterface, "MakeThreadRealtime",
                                &error, &reply, "tu", static_cast<std::uint64_t>(tid),
                                static_cast<std::uint32_t>(std::min(priority, maxPriority)));
    errorFree(&error);
    if (reply != nullptr) {
        messageUnref(reply);
    }
    // sd-bus reports failure as a negative errno.
    return made >= 0;
}

}  // namespace noctiva::audio
