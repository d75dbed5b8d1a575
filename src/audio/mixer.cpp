/*
 * Sums every occupied channel slot into an interleaved stereo buffer on the audio callback, in
 * blocks of at most kMaxBlock frames that share one scratch buffer. Each frame then gets a master
 * gain and an output gain, both gliding toward targets other threads set through atomics, and is
 * clamped. The frame clock advances with each mixed block and is passed to the channels and to the
 * tap. pass_ is incremented on entry and exit, so it is odd while a pass runs, which
 * waitUntilReleased relies on.
 */
#include "audio/mixer.hpp"

#include "audio/finite_samples.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace noctiva::audio {

// Scratch is sized for the longest block that mix hands to a channel.
Mixer::Mixer() : scratch_(kMaxBlock) {}

void Mixer::setRunningInRealTime(bool realTime, int sampleRate) {
    realTime_ = realTime;
    sampleRate_ = sampleRate;
}

// The step is set so the glide from the current gain takes `frames` frames: 1.0 to 0 over 480
// frames gives about 0.00208 per frame. Zero frames gives a step of 1, an instant jump; the floor
// keeps the step from being zero.
void Mixer::fadeOutput(float target, std::uint32_t frames) {
    const float from = outputGain_.load(std::memory_order_acquire);
    const float distance = target > from ? target - from : from - target;
    outputStep_.store(frames == 0 ? 1.0f : std::max(distance / static_cast<float>(frames), 1e-6f),
                      std::memory_order_release);
    outputTarget_.store(target, std::memory_order_release);
}

// Setting both gain and target leaves no glide for mix to run.
void Mixer::setOutputGainNow(float gain) {
    outputTarget_.store(gain, std::memory_order_release);
    outputGain_.store(gain, std::memory_order_release);
}

// An even count means no pass is running; an odd one is waited on until it changes or 500 ms go
// by.
void Mixer::waitUntilReleased() const {
    const std::uint32_t seen = pass_.load(std::memory_order_seq_cst);
    if ((seen & 1u) == 0) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (pass_.load(std::memory_order_seq_cst) == seen &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
}

void Mixer::mix(float* out, std::size_t frames) noexcept {
    pass_.fetch_add(1, std::memory_order_seq_cst);
    const auto began = std::chrono::steady_clock::now();
    // Channels add into the buffer, and frames skipped while the output is held stay silent.
    std::memset(out, 0, frames * 2 * sizeof(float));
    std::uint64_t clock = clock_.load(std::memory_order_relaxed);
    const float target = masterTarget_.load(std::memory_order_acquire);
    const float outputTarget = outputTarget_.load(std::memory_order_acquire);
    const float outputStep = outputStep_.load(std::memory_order_acquire);
    float output = outputGain_.load(std::memory_order_relaxed);
    AirTap* tap = tap_.load(std::memory_order_acquire);
    // The master volume glides to its target over about 5 ms, so a change never clicks.
    const float step = 1.0f / 256.0f;
    std::size_t done = 0;
    while (done < frames) {
        // Faded out for a device change, the programme holds: nothing is mixed and the clock
        // stands, so the new device goes on from the very frame the old one faded out on.
        if (output == 0.0f && outputTarget == 0.0f) {
            break;
        }
        std::size_t n = std::min(kMaxBlock, frames - done);
        if (outputTarget == 0.0f) {
            // The block ends where the fade does, so no frame is mixed unheard.
            const auto left = static_cast<std::size_t>(std::ceil(output / outputStep));
            n = std::min(n, std::max<std::size_t>(left, 1));
        }
        float* block = out + done * 2;
        for (auto& slot : slots_) {
            if (Channel* channel = slot.load(std::memory_order_acquire)) {
                channel->mix(block, n, clock, scratch_.data());
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            // At 1/256 per frame a full swing from 0 to 1 takes 256 frames.
            if (master_ != target) {
                master_ = master_ < target ? std::min(target, master_ + step)
                                           : std::max(target, master_ - step);
            }
            if (output != outputTarget) {
                output = output < outputTarget ? std::min(outputTarget, output + outputStep)
                                               : std::max(outputTarget, output - outputStep);
            }
            // Clamping after both gains means no gain setting can push a sample past full scale.
            const float gain = master_ * output;
            block[2 * i] = clampToFullScale(block[2 * i] * gain);
            block[2 * i + 1] = clampToFullScale(block[2 * i + 1] * gain);
        }
        if (tap != nullptr) {
            tap->push(block, n, clock);
        }
        clock += n;
        done += n;
    }
    // Storing the reached gain lets the next call carry the glide on from where this one stopped.
    outputGain_.store(output, std::memory_order_release);
    clock_.store(clock, std::memory_order_release);
    if (realTime_) {
        busyNs_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now() - began)
                       .count();
        framesInWindow_ += frames;
        if (framesInWindow_ >= static_cast<std::uint64_t>(sampleRate_)) {
            // At 48000 Hz the window closes after at least 48000 frames; 120 ms busy over one
            // second of audio gives a load of 0.12.
            const double realNs = 1e9 * static_cast<double>(framesInWindow_) / sampleRate_;
            load_.store(static_cast<float>(static_cast<double>(busyNs_) / realNs),
                        std::memory_order_relaxed);
            busyNs_ = 0;
            framesInWindow_ = 0;
        }
    }
    // The second increment makes the count even again, releasing a waiter.
    pass_.fetch_add(1, std::memory_order_seq_cst);
}

}  // namespace noctiva::audio
