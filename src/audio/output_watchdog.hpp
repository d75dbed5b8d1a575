#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace noctiva::audio {

class Mixer;

// Keeps the air's clock independent of the sound card. The device's callback mixes through
// deviceMix(); when it has not asked for sound for longer than its buffer (a stalled or vanished
// card, a stopped sound server), the watchdog's own thread goes on mixing at real-time pace, so
// the air tap (the stream, the logger) and everything placed on the sample clock carry on.
// When the device asks again it is given silence until the watchdog lets go, and then the
// present: the audio mixed meanwhile has gone to the air, not to the card.
// Only one thread mixes at a time; the device's side never waits for the watchdog.
class OutputWatchdog {
  public:
    // What the watchdog says when the local output stalls and when it returns (one line, no
    // newline). The default writes to standard error.
    using Report = std::function<void(const std::string&)>;

    OutputWatchdog(Mixer& mixer, int sampleRate, int bufferFrames, Report report = {});
    ~OutputWatchdog();
    OutputWatchdog(const OutputWatchdog&) = delete;
    OutputWatchdog& operator=(const OutputWatchdog&) = delete;

    // Starts watching. A device that has just started may take a while to run at its own pace
    // (it fills its buffer, the sound server starts its stream), so the watch begins once it has
    // asked for twice its buffer, or after two seconds (at least four buffers) for one that never
    // gets that far.
    void start();
    // Stops the thread; the device's side mixes on its own again.
    void stop();

    // The device's callback: `frames` interleaved stereo frames, mixed, or silence while the
    // watchdog carries the air. Real-time safe: no lock, no allocation.
    void deviceMix(float* out, std::size_t frames) noexcept;

    // True while the watchdog, not the device, is mixing.
    bool carrying() const { return carrying_.load(std::memory_order_acquire); }

  private:
    using Clock = std::chrono::steady_clock;
    static std::int64_t nowNs();
    void loop();
    void carry();
    // Sleeps until `until` or stop(); false when stopped.
    bool waitUntil(Clock::time_point until);

    Mixer& mixer_;
    int sampleRate_;
    std::chrono::nanoseconds buffer_;
    std::size_t periodFrames_;
    Report report_;
    std::vector<float> scratch_;
    std::uint64_t armFrames_;
    std::atomic<std::uint64_t> askedFrames_{0};
    std::int64_t startNs_ = 0;
    std::atomic<std::int64_t> lastCallNs_{0};
    std::atomic<bool> carrying_{false};
    std::atomic<bool> deviceBack_{false};
    // Held by whichever thread is inside Mixer::mix.
    std::atomic<bool> mixing_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace noctiva::audio
