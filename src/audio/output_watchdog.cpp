/*
 * Keeps the mixer and the sample clock running when the sound device stops calling back. The
 * device callback goes through deviceMix, which stamps the time and counts the frames asked for. A
 * polling thread waits until the device has asked for two buffers or a grace time has passed.
 * After that, silence longer than one buffer makes it mix 10 ms periods itself at real-time pace,
 * until the device calls again. The flag mixing_ lets only one of the two threads be inside mix()
 * at a time.
 */
#include "audio/output_watchdog.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "audio/mixer.hpp"
#include "audio/thread_priority.hpp"

namespace noctiva::audio {

namespace {

void toStandardError(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string wallClockNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

// With 1024 buffer frames at 48000 Hz, buffer_ is about 21.3 ms, periodFrames_ is 480, scratch_
// holds 960 interleaved floats and armFrames_ is 2048. A buffer size below 1 counts as 1.
OutputWatchdog::OutputWatchdog(Mixer& mixer, int sampleRate, int bufferFrames, Report report)
    : mixer_(mixer),
      sampleRate_(sampleRate),
      buffer_(std::chrono::nanoseconds(static_cast<std::int64_t>(
          1e9 * static_cast<double>(std::max(bufferFrames, 1)) / sampleRate))),
      // Ten milliseconds a pass: the pace of a sound server's period.
      periodFrames_(static_cast<std::size_t>(std::max(sampleRate / 100, 1))),
      report_(report ? std::move(report) : Report(toStandardError)),
      scratch_(periodFrames_ * 2),
      armFrames_(2 * static_cast<std::uint64_t>(std::max(bufferFrames, 1))) {}

OutputWatchdog::~OutputWatchdog() {
    stop();
}

std::int64_t OutputWatchdog::nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void OutputWatchdog::start() {
    // A second start while the thread exists does nothing.
    if (thread_.joinable()) {
        return;
    }
    // The grace time and the silence are measured from here, so the thread must not start before
    // this reset.
    startNs_ = nowNs();
    lastCallNs_.store(startNs_, std::memory_order_release);
    askedFrames_.store(0, std::memory_order_release);
    carrying_.store(false, std::memory_order_release);
    {
        std::lock_guard guard(lock_);
        quit_ = false;
    }
    thread_ = std::thread([this] { loop(); });
}

void OutputWatchdog::stop() {
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    // carry() returns on quit with carrying_ still set, so it is cleared here or deviceMix would
    // keep writing silence.
    carrying_.store(false, std::memory_order_release);
}

void OutputWatchdog::deviceMix(float* out, std::size_t frames) noexcept {
    lastCallNs_.store(nowNs(), std::memory_order_release);
    askedFrames_.fetch_add(frames, std::memory_order_acq_rel);
    // The first callback after a stall is silent and ends the carry. Mixing on the device resumes
    // once carry() clears carrying_.
    if (carrying_.load(std::memory_order_acquire)) {
        deviceBack_.store(true, std::memory_order_release);
        std::fill(out, out + frames * 2, 0.0f);
        return;
    }
    if (mixing_.exchange(true, std::memory_order_acquire)) {
        // The watchdog is finishing its last pass: this period is silent rather than waited for.
        std::fill(out, out + frames * 2, 0.0f);
        return;
    }
    mixer_.mix(out, frames);
    mixing_.store(false, std::memory_order_release);
}

bool OutputWatchdog::waitUntil(Clock::time_point until) {
    std::unique_lock guard(lock_);
    wake_.wait_until(guard, until, [this] { return quit_; });
    return !quit_;
}

void OutputWatchdog::loop() {
    // It stands in for the device thread, so it keeps time at a raised priority; never in real
    // time, as a thread making up for lost periods there would starve the rest of the process.
    raiseThread(currentThreadId(), ThreadRole::Decoder);
    // A 21.3 ms buffer polls every 5.3 ms; the poll stays between 5 and 50 ms.
    const auto poll = std::clamp<Clock::duration>(buffer_ / 4, std::chrono::milliseconds(5),
                                                  std::chrono::milliseconds(50));
    while (waitUntil(Clock::now() + poll)) {
        const std::int64_t startGraceNs =
            std::max<std::int64_t>(2'000'000'000, 4 * buffer_.count());
        // The check is skipped only while both hold: fewer than armFrames_ asked and still within
        // the grace time, which is at least 2 s or four buffers.
        if (askedFrames_.load(std::memory_order_acquire) < armFrames_ &&
            nowNs() - startNs_ < startGraceNs) {
            continue;
        }
        const std::int64_t silentNs = nowNs() - lastCallNs_.load(std::memory_order_acquire);
        if (silentNs > buffer_.count()) {
            // Blocks the loop until the device returns or stop() is called.
            carry();
        }
    }
}

void OutputWatchdog::carry() {
    const std::string since = wallClockNow();
    report_("Local output stalled at " + since +
            ": the sound card takes no sound; the air goes on without it");
    deviceBack_.store(false, std::memory_order_release);
    carrying_.store(true, std::memory_order_release);
    const auto begin = Clock::now();
    std::uint64_t frames = 0;
    while (!deviceBack_.load(std::memory_order_acquire)) {
        // If the device is inside mix(), this period is skipped, but frames still advances so the
        // pace holds.
        if (!mixing_.exchange(true, std::memory_order_acquire)) {
            mixer_.mix(scratch_.data(), periodFrames_);
            mixing_.store(false, std::memory_order_release);
        }
        frames += periodFrames_;
        // Deadlines come from begin, so lateness does not build up: 480-frame periods at 48000 Hz
        // fall due at 10, 20, 30 ms.
        const auto next = begin + std::chrono::nanoseconds(static_cast<std::int64_t>(
                                      1e9 * static_cast<double>(frames) / sampleRate_));
        if (!waitUntil(next)) {
            return;
        }
    }
    carrying_.store(false, std::memory_order_release);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    char took[32];
    std::snprintf(took, sizeof took, "%.1f", seconds);
    report_("Local output returned at " + wallClockNow() + " after " + took +
            " s; the sound card plays the air from now on");
}

}  // namespace noctiva::audio
