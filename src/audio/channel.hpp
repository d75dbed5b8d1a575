#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "audio/audio_types.hpp"
#include "audio/effect_slot.hpp"
#include "audio/source.hpp"
#include "audio/spsc_ring.hpp"
#include "audio/stereo_frame.hpp"
#include "audio/stream_feed.hpp"

namespace noctiva::audio {

// A volume or pan change that starts at a frame of the channel's own playback (frames it has
// mixed since it first started), so a change scheduled ahead holds while the channel is paused.
struct GainEvent {
    std::uint64_t frame = 0;
    float target = 0;        // gain (volume) or pan position -1..1
    std::uint32_t ramp = 0;  // frames
    bool pan = false;
    // Stamped by queueGain: changes queued before a cancelQueuedGains() are dropped unheard.
    std::uint32_t epoch = 0;
};

struct ChannelOptions {
    int deviceRate = 44100;
    std::size_t aheadFrames = 22050;  // decode-ahead buffer
    bool threaded = true;             // a decoder thread fills the buffer (not in offline mode)
};

// One stream on the device: its source (a file or CD track through a StreamFeed, or a user
// procedure), its decode-ahead ring, effects, gains, and what it last played (for levels and
// the spectrum).
//
// Control calls come from control threads under the system's control lock; mix() runs on the
// audio thread; fill work runs on the channel's decoder thread (or inside render() offline).
class Channel {
  public:
    Channel(std::unique_ptr<Source> source, const ChannelOptions& options);
    Channel(int userRate, int userChannels, UserStreamProc proc, const ChannelOptions& options);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool isUser() const { return static_cast<bool>(proc_); }
    StreamFormat format() const { return format_; }
    Source* source() { return source_.get(); }

    // Control side.
    void play(std::uint64_t atFrame);
    void pause();
    void stop();
    ChannelState state() const;
    std::optional<std::uint64_t> startFrame() const;
    std::optional<std::uint64_t> endFrame() const;
    std::int64_t lengthFrames() const { return length_.load(std::memory_order_acquire); }
    // Whether lengthFrames() is where the stream ends, not an estimate that decoding may pass.
    bool lengthIsExact() const { return lengthExact_.load(std::memory_order_acquire); }
    // Ok, or the error that ended the stream before its real end (see Source::failure).
    ErrorCode streamError() const { return streamError_.load(std::memory_order_acquire); }
    // Decode-only use: reads the source directly on the caller's thread.
    std::size_t readDirect(std::byte* out, std::size_t frames);
    // Source frames heard so far, given the device's clock and output latency.
    std::int64_t positionFrames(std::uint64_t clock, int latencyFrames) const;
    // Source frames mixed so far (the heard position plus what is still on its way out).
    std::int64_t mixedFrames() const;
    // Source frames mixed by sample-clock frame `deviceFrame`, past or future, if the channel
    // plays on (or played) without a pause or seek in between.
    std::int64_t mixedFramesAt(std::uint64_t deviceFrame) const;
    // The sample-clock frame at which source frame `sourceFrame` is (or was) mixed, on the same
    // terms.
    std::uint64_t deviceFrameOf(std::int64_t sourceFrame) const;
    // The frame of the channel's own playback that frame `deviceFrame` of the sample clock will
    // be, if the channel plays on without a pause from `clock` on.
    std::uint64_t channelTimeAt(std::uint64_t deviceFrame, std::uint64_t clock) const;
    // Ends the channel at frame `deviceFrame` of the sample clock, with a 2 ms fade before it.
    void stopAt(std::uint64_t deviceFrame) {
        stopAt_.store(deviceFrame, std::memory_order_release);
    }
    // Takes back an end set with stopAt() that has not been reached yet.
    void cancelStop() { stopAt_.store(~0ull, std::memory_order_release); }
    bool seek(std::int64_t frame);
    void queueGain(const GainEvent& event);
    // Drops every change queued so far that has not begun (a transition placed ahead and then
    // taken back); a ramp already under way finishes.
    void cancelQueuedGains() { gainEpoch_.fetch_add(1, std::memory_order_acq_rel); }
    void setChain(const EffectChain* chain) { chain_.store(chain, std::memory_order_release); }
    // A fixed gain applied before the effects (the track's loudness correction). It is taken
    // when the first frame is mixed and held to the end: a change once the channel has begun is
    // ignored, so a track's level never jumps part-way through.
    void setTrim(float gain) { trimRequest_.store(gain, std::memory_order_release); }
    // Copies the last frames mixed (after effects and gains); false if the audio thread kept
    // overwriting them while they were copied.
    bool history(std::span<StereoFrame> out) const;
    // Offline mode: fills the ring until it holds `frames` or the source ends.
    void fillFor(std::size_t frames);

    // Audio side: mixes the block [clock, clock + frames) into out (interleaved stereo),
    // using scratch (at least `frames` stereo frames).
    void mix(float* out, std::size_t frames, std::uint64_t clock, StereoFrame* scratch) noexcept;

    // Frames of output the channel keeps for levels and the spectrum: at least twice the longest
    // window read from it (20 ms of levels, or the 1024-frame spectrum), so a reader copying
    // while the audio thread writes still gets a consistent window. Sized by the device rate.
    std::size_t historyFrames() const { return historyFrames_; }
    static std::size_t historyFramesFor(int deviceRate);

  private:
    enum : int { kStopped = 0, kPlaying = 1, kPaused = 2 };
    void decoderLoop();
    // Takes the source's length (and whether it is exact) for the control side to read.
    void publishLength();
    // Decoder side: publishes the end of the feed and why it ended.
    void noteFinish();
    std::size_t pull(StereoFrame* out, std::size_t frames) noexcept;
    void applyGains(StereoFrame* frames, std::size_t count) noexcept;
    void takeEventsBefore(std::uint64_t frame) noexcept;
    // The next queued change that was not cancelled (cancelled ones are dropped on the way).
    const GainEvent* nextEvent() noexcept;
    void writeHistory(const StereoFrame* frames, std::size_t count) noexcept;

    std::unique_ptr<Source> source_;
    std::unique_ptr<StreamFeed> feed_;
    UserStreamProc proc_;
    int userChannels_ = 2;
    StreamFormat format_;
    ChannelOptions options_;
    SpscRing<StereoFrame> ring_;
    SpscRing<GainEvent> events_{1024};
    std::atomic<std::uint32_t> gainEpoch_{0};

    // Commands and state shared with the audio thread.
    std::atomic<int> command_{kStopped};
    std::atomic<std::uint64_t> start_{0};
    std::atomic<bool> started_{false};  // has a start frame
    std::atomic<bool> ended_{false};
    std::atomic<std::uint64_t> endFrame_{0};
    std::atomic<std::int64_t> length_{0};
    std::atomic<bool> lengthExact_{false};
    std::atomic<bool> feedFinished_{false};
    std::atomic<ErrorCode> streamError_{ErrorCode::Ok};
    std::atomic<const EffectChain*> chain_{nullptr};
    std::atomic<float> trimRequest_{1.0f};

    // Seeking: the control side asks, the decoder seeks, the audio thread flushes the ring.
    std::atomic<std::uint32_t> seekRequest_{0};
    std::atomic<std::uint32_t> seekDone_{0};
    std::atomic<std::uint32_t> seekFlushed_{0};
    std::atomic<std::int64_t> seekTarget_{0};
    std::atomic<std::int64_t> positionBase_{0};  // source frame at the last flush
    std::atomic<std::int64_t> consumed_{0};      // device frames taken since the flush
    std::atomic<std::uint64_t> lastMixEnd_{0};   // clock after the last frame taken
    std::atomic<std::uint64_t> played_{0};       // frames mixed since the first start
    std::atomic<std::uint64_t> stopAt_{~0ull};   // sample-clock frame to end at

    // Gains, audio side. Changes made before the first frame is mixed apply from that frame on
    // without a ramp, so a stream starts at the volume and pan it was given.
    bool begun_ = false;
    float trim_ = 1.0f;
    float gain_ = 1.0f, gainStep_ = 0, gainTarget_ = 1.0f;
    std::uint32_t gainLeft_ = 0;
    float pan_ = 0, panStep_ = 0, panTarget_ = 0;
    std::uint32_t panLeft_ = 0;

    // What was mixed last, for levels and the spectrum.
    std::size_t historyFrames_;
    std::unique_ptr<std::atomic<float>[]> history_;  // historyFrames_ stereo frames
    std::atomic<std::uint64_t> historyWritten_{0};

    // User streams at another rate are resampled linearly.
    double userStep_ = 1.0, userPhase_ = 0;
    std::array<float, 2> userPrev_{}, userNext_{};
    std::array<float, std::size_t{4096} * 8> userBuffer_{};

    std::thread decoder_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> quit_{false};
};

}  // namespace noctiva::audio
