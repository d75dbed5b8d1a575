/*
 * Renders the offline device in chunks up to the next deadline, either the next main tick or the
 * fade timer's next step, then advances the virtual clock to the frames rendered. It fires the
 * fade timer at that deadline and, when the deadline is the tick's, ticks the attached playout
 * unless a hold window covers it.
 */
#include "automation/offline_driver.hpp"

#include <algorithm>

namespace noctiva::automation {

namespace {
// The main tick period: 50 ms.
constexpr std::int64_t kTickUs = 50000;
constexpr std::size_t kChunk = 4096;
}  // namespace

// The buffer holds one chunk of interleaved stereo frames, two floats per frame.
OfflineDriver::OfflineDriver(engine::AudioContext& context, base::VirtualClock& clock,
                             VirtualFadeTimer& fadeTimer)
    : context_(context),
      clock_(clock),
      fadeTimer_(fadeTimer),
      rate_(context.Settings().SampleRate),
      buffer_(kChunk * 2) {}

// For example, 48000 frames at 48000 Hz give 1000 ms.
double OfflineDriver::Ms() const {
    return static_cast<double>(frames_) * 1000.0 / rate_;
}

// Rounds up: at 48000 Hz, 1 µs gives (48000 + 999999) / 1000000 = 1.
std::uint64_t OfflineDriver::FrameOfUs(std::int64_t us) const {
    // The first frame at or after the time.
    return static_cast<std::uint64_t>((us * rate_ + 999999) / 1000000);
}

std::uint64_t OfflineDriver::Run(std::uint64_t maxFrames, const Sink& sink,
                                 const std::function<bool()>& stop) {
    const std::uint64_t begin = frames_;
    while (frames_ - begin < maxFrames) {
        // The nearer of the next tick and the next fade step; a negative fade deadline means none
        // is pending.
        std::int64_t deadlineUs = nextTickUs_;
        const std::int64_t fadeMs = fadeTimer_.NextDeadline();
        if (fadeMs >= 0) {
            deadlineUs = std::min(deadlineUs, fadeMs * 1000);
        }
        const std::uint64_t target = std::min(FrameOfUs(deadlineUs), begin + maxFrames);
        while (frames_ < target) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, target - frames_));
            context_.Audio().render(buffer_.data(), n);
            if (sink) {
                sink(buffer_.data(), n);
            }
            frames_ += n;
        }
        const std::int64_t nowUs =
            static_cast<std::int64_t>(frames_ * 1000000 / static_cast<std::uint64_t>(rate_));
        // Moves the clock forward only, never back.
        clock_.advanceUs(std::max<std::int64_t>(0, nowUs - clock_.elapsedUs()));
        // nextTickUs_ is left unchanged, so the next call resumes toward the same deadline.
        if (frames_ < FrameOfUs(deadlineUs)) {
            break;  // the frame budget ended before the deadline
        }
        fadeTimer_.AdvanceTo(deadlineUs / 1000);
        // False when a fade step came first; the tick then waits for its own deadline.
        if (deadlineUs >= nextTickUs_) {
            nextTickUs_ += kTickUs;
            const double ms = static_cast<double>(deadlineUs) / 1000.0;
            const bool held = std::any_of(holds_.begin(), holds_.end(), [ms](const auto& hold) {
                return ms >= hold.first && ms < hold.second;
            });
            if (held) {
                ++heldTicks_;
            } else if (playout_ != nullptr) {
                playout_->tick();
            }
            if (stop && stop()) {
                break;
            }
        }
    }
    return frames_ - begin;
}

void OfflineDriver::RunFor(std::uint64_t frames, const Sink& sink) {
    Run(frames, sink, {});
}

}  // namespace noctiva::automation
