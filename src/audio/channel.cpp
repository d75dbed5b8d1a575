/*
 * Plays either a decoded Source or a user procedure into a stereo mix at the device rate, with
 * start, stop and seek placed on the device's sample clock. For a Source, a StreamFeed converts to
 * the device rate into ring_, filled by fillFor on the caller's thread or by a decoder thread;
 * mix, on the audio thread, pops frames, applies trim, the effect chain, queued gain and pan
 * events and a short fade before a set stop frame, adds them to the output and records history.
 * Control passes through atomics; a threaded seek is a handshake of three counters: the caller
 * bumps seekRequest_, the decoder seeks and sets seekDone_, and mix clears the ring and sets
 * seekFlushed_. Position queries turn device frames consumed back into source frames from
 * positionBase_.
 */
#include "audio/channel.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

#include "audio/finite_samples.hpp"
#include "audio/thread_priority.hpp"

namespace noctiva::audio {

namespace {
constexpr std::size_t kMinAheadFrames = 8192;
// Decoded before a threaded stream is handed over: a stream is often started on a frame just
// ahead of the mix (the next track where the last one ends), and its decoder thread may not
// have run by then.
constexpr std::size_t kStartFrames = 4096;
constexpr std::size_t kMinHistoryFrames = 2048;
}  // namespace

// Twice 20 ms rounded up to a power of two, at least 2048: at 48000 Hz, 960 × 2 = 1920 gives 2048;
// at 192000 Hz, 7680 gives 8192; history() hands out at most half of it.
std::size_t Channel::historyFramesFor(int deviceRate) {
    const auto twentyMs = static_cast<std::size_t>(std::max(deviceRate, 0) / 50);
    return std::max(kMinHistoryFrames, std::bit_ceil(2 * twentyMs));
}

Channel::Channel(std::unique_ptr<Source> source, const ChannelOptions& options)
    : source_(std::move(source)),
      format_(source_->format()),
      options_(options),
      ring_(std::max(options.aheadFrames, kMinAheadFrames)),
      historyFrames_(historyFramesFor(options.deviceRate)),
      history_(std::make_unique<std::atomic<float>[]>(historyFrames_ * 2)) {
    // In threaded mode the source is filled ahead before the decoder thread starts, so that thread
    // never runs alongside this constructor's reads.
    feed_ = std::make_unique<StreamFeed>(*source_, options.deviceRate);
    publishLength();
    if (options_.threaded) {
        fillFor(std::min(kStartFrames, ring_.capacity()));
        decoder_ = std::thread([this] { decoderLoop(); });
    }
}

// The procedure's channel count is clamped to 1..8; frames reach the mix through pull's user paths
// rather than ring_.
Channel::Channel(int userRate, int userChannels, UserStreamProc proc, const ChannelOptions& options)
    : proc_(std::move(proc)),
      userChannels_(std::clamp(userChannels, 1, 8)),
      format_{userRate, userChannels_, SampleFormat::Float32},
      options_(options),
      ring_(1),
      historyFrames_(historyFramesFor(options.deviceRate)),
      history_(std::make_unique<std::atomic<float>[]>(historyFrames_ * 2)) {
    // Input frames per output frame: a 22050 Hz procedure on a 44100 Hz device steps 0.5.
    userStep_ = static_cast<double>(userRate) / options.deviceRate;
    // Start with an empty "next" frame so the first interpolation step reads real input.
    userPhase_ = 1.0;
}

Channel::~Channel() {
    // Waking after setting quit_ ends the decoder's timed wait at once; the join must come before
    // any member the thread uses is destroyed.
    quit_.store(true);
    wake_.notify_all();
    if (decoder_.joinable()) {
        decoder_.join();
    }
}

// A source's length can change as it decodes (an estimate becoming the real end), so this runs
// after each read or fill.
void Channel::publishLength() {
    length_.store(source_->lengthFrames(), std::memory_order_release);
    lengthExact_.store(source_->lengthIsExact(), std::memory_order_release);
}

void Channel::play(std::uint64_t atFrame) {
    // command_ is stored last with release, so a mix that sees kPlaying also sees the new start
    // frame; clearing ended_ lets a finished channel play again.
    ended_.store(false, std::memory_order_relaxed);
    start_.store(atFrame, std::memory_order_relaxed);
    started_.store(true, std::memory_order_relaxed);
    command_.store(kPlaying, std::memory_order_release);
}

void Channel::pause() {
    command_.store(kPaused, std::memory_order_release);
}

void Channel::stop() {
    command_.store(kStopped, std::memory_order_release);
}

ChannelState Channel::state() const {
    // A channel that reached its end reads as Stopped whatever command was last given.
    if (ended_.load(std::memory_order_acquire)) {
        return ChannelState::Stopped;
    }
    switch (command_.load(std::memory_order_acquire)) {
        case kPlaying:
            return ChannelState::Playing;
        case kPaused:
            return ChannelState::Paused;
        default:
            return ChannelState::Stopped;
    }
}

std::optional<std::uint64_t> Channel::startFrame() const {
    if (!started_.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    return start_.load(std::memory_order_acquire);
}

std::optional<std::uint64_t> Channel::endFrame() const {
    if (!ended_.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    return endFrame_.load(std::memory_order_acquire);
}

// While a seek is unfinished the target is reported; otherwise frames mixed within the last
// latency window are subtracted, e.g. latency 8820, last mix ended 820 frames ago, 100000
// consumed: 8000 are unheard, 92000 heard, scaled by source rate over device rate onto
// positionBase_.
std::int64_t Channel::positionFrames(std::uint64_t clock, int latencyFrames) const {
    if (seekRequest_.load(std::memory_order_acquire) !=
        seekFlushed_.load(std::memory_order_acquire)) {
        return seekTarget_.load(std::memory_order_acquire);
    }
    const std::int64_t consumed = consumed_.load(std::memory_order_acquire);
    const std::uint64_t lastEnd = lastMixEnd_.load(std::memory_order_acquire);
    // Frames mixed in the last latency window are still on their way to the speaker.
    const std::int64_t sinceLast = clock > lastEnd ? static_cast<std::int64_t>(clock - lastEnd) : 0;
    const std::int64_t unheard = std::clamp<std::int64_t>(latencyFrames - sinceLast, 0, consumed);
    const std::int64_t heard = consumed - unheard;
    return positionBase_.load(std::memory_order_acquire) +
           heard * format_.sampleRate / options_.deviceRate;
}

std::int64_t Channel::mixedFrames() const {
    return positionBase_.load(std::memory_order_acquire) +
           consumed_.load(std::memory_order_acquire) * format_.sampleRate / options_.deviceRate;
}

// Extrapolates from the end of the last mix (or the start frame before anything was mixed) one
// frame per device frame; a device frame before that point clamps to positionBase_.
std::int64_t Channel::mixedFramesAt(std::uint64_t deviceFrame) const {
    const std::int64_t consumed = consumed_.load(std::memory_order_acquire);
    const std::uint64_t lastEnd = consumed > 0 ? lastMixEnd_.load(std::memory_order_acquire)
                                               : start_.load(std::memory_order_acquire);
    const std::int64_t at = std::max<std::int64_t>(
        0, consumed + static_cast<std::int64_t>(deviceFrame) - static_cast<std::int64_t>(lastEnd));
    return positionBase_.load(std::memory_order_acquire) +
           at * format_.sampleRate / options_.deviceRate;
}

// The inverse of mixedFramesAt: the source frame's distance from what has been consumed, in device
// frames, added to the last mix end; frames already past clamp to 0.
std::uint64_t Channel::deviceFrameOf(std::int64_t sourceFrame) const {
    const std::int64_t consumed = consumed_.load(std::memory_order_acquire);
    const std::uint64_t lastEnd = consumed > 0 ? lastMixEnd_.load(std::memory_order_acquire)
                                               : start_.load(std::memory_order_acquire);
    const std::int64_t offset = (sourceFrame - positionBase_.load(std::memory_order_acquire)) *
                                    options_.deviceRate / format_.sampleRate -
                                consumed;
    return static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, static_cast<std::int64_t>(lastEnd) + offset));
}

// The channel's own time counts the frames it has mixed (played_); before its first frame it
// counts from its start frame, or from now if that has passed.
std::uint64_t Channel::channelTimeAt(std::uint64_t deviceFrame, std::uint64_t clock) const {
    const std::uint64_t played = played_.load(std::memory_order_acquire);
    if (started_.load(std::memory_order_acquire) && played == 0) {
        // Not started yet: its playback begins at its start frame (or at once).
        const std::uint64_t begin = std::max(start_.load(std::memory_order_acquire), clock);
        return deviceFrame > begin ? deviceFrame - begin : 0;
    }
    return played + (deviceFrame > clock ? deviceFrame - clock : 0);
}

bool Channel::seek(std::int64_t frame) {
    // A user procedure cannot seek.
    if (proc_ || frame < 0) {
        return false;
    }
    // Threaded: only the request is posted and true is returned; the decoder does the source seek
    // and its result is not reported.
    if (options_.threaded) {
        seekTarget_.store(frame, std::memory_order_release);
        // Incrementing makes every request distinct, so the decoder notices a second seek made
        // before it acted on the first and uses the latest target.
        seekRequest_.fetch_add(1, std::memory_order_acq_rel);
        ended_.store(false, std::memory_order_release);
        wake_.notify_all();
        return true;
    }
    // Unthreaded, everything resets on this thread; the state is reset even when the source seek
    // fails.
    const bool ok = source_->seek(frame);
    feed_->restart();
    ring_.clear();
    consumed_.store(0);
    positionBase_.store(frame);
    seekTarget_.store(frame);
    feedFinished_.store(false);
    streamError_.store(ErrorCode::Ok);
    ended_.store(false);
    publishLength();
    return ok;
}

std::size_t Channel::readDirect(std::byte* out, std::size_t frames) {
    const std::size_t got = source_->read(out, frames);
    publishLength();
    return got;
}

void Channel::queueGain(const GainEvent& event) {
    // Stamping with the current epoch lets nextEvent discard this event once gainEpoch_ changes.
    GainEvent stamped = event;
    stamped.epoch = gainEpoch_.load(std::memory_order_acquire);
    events_.push(&stamped, 1);
}

const GainEvent* Channel::nextEvent() noexcept {
    // Drops queued events from an older epoch, so the first event returned is always current.
    const std::uint32_t epoch = gainEpoch_.load(std::memory_order_acquire);
    const GainEvent* e = events_.peek();
    while (e != nullptr && e->epoch != epoch) {
        events_.dropOne();
        e = events_.peek();
    }
    return e;
}

void Channel::fillFor(std::size_t frames) {
    if (proc_) {
        return;
    }
    // Near an end that is still an estimate, decode ahead as far as the buffer reaches, as the
    // decoder thread does when playing live: the real end is then found before it is heard, in
    // both modes alike.
    const auto reach =
        static_cast<std::int64_t>(ring_.capacity()) * format_.sampleRate / options_.deviceRate;
    if (!source_->lengthIsExact() && mixedFrames() + reach >= source_->lengthFrames()) {
        frames = ring_.capacity();
    }
    while (ring_.readable() < frames && !feed_->finished()) {
        // A fill that makes no progress ends the loop, so this never spins.
        if (!feed_->fillOnce(ring_)) {
            break;
        }
    }
    publishLength();
    noteFinish();
}

void Channel::noteFinish() {
    if (feed_->finished()) {
        // The error is stored before the finished flag, and both with release, so a reader that
        // sees the flag also sees the error.
        streamError_.store(source_->failure(), std::memory_order_release);
        feedFinished_.store(true, std::memory_order_release);
    }
}

void Channel::decoderLoop() {
    // The decoders must stay ahead of the output thread however busy the machine is.
    raiseThread(currentThreadId(), ThreadRole::Decoder);
    while (!quit_.load(std::memory_order_acquire)) {
        const std::uint32_t request = seekRequest_.load(std::memory_order_acquire);
        // Only this thread writes seekDone_, hence the relaxed load.
        if (request != seekDone_.load(std::memory_order_relaxed)) {
            const std::int64_t target = seekTarget_.load(std::memory_order_acquire);
            source_->seek(target);
            feed_->restart();
            feedFinished_.store(false, std::memory_order_release);
            streamError_.store(ErrorCode::Ok, std::memory_order_release);
            positionBase_.store(target, std::memory_order_release);
            publishLength();
            seekDone_.store(request, std::memory_order_release);
        }
        bool worked = false;
        // Decoding resumes only after mix has flushed the ring of pre-seek frames, so frames of
        // the new position are not cleared or mixed with old ones.
        if (seekDone_.load(std::memory_order_relaxed) ==
            seekFlushed_.load(std::memory_order_acquire)) {
            worked = feed_->fillOnce(ring_);
            publishLength();
            noteFinish();
        }
        if (!worked) {
            std::unique_lock lock(wakeMutex_);
            // With nothing done it sleeps up to 4 ms; seek and the destructor wake it earlier.
            wake_.wait_for(lock, std::chrono::milliseconds(4));
        }
    }
}

std::size_t Channel::pull(StereoFrame* out, std::size_t frames) noexcept {
    if (!proc_) {
        return ring_.pop(out, frames);
    }
    const auto channels = static_cast<std::size_t>(userChannels_);
    const std::size_t chunkFrames = userBuffer_.size() / channels;
    auto frameAt = [&](std::size_t i, std::array<float, 2>& f) {
        const float* p = &userBuffer_[i * channels];
        f[0] = p[0];
        // Mono is copied to both sides; beyond two channels only the first two are used.
        f[1] = channels > 1 ? p[1] : p[0];
    };
    if (userStep_ == 1.0 && channels == 2) {
        // Stereo at the device rate: the procedure writes straight into the mix buffer.
        return std::min(proc_(reinterpret_cast<float*>(out), frames), frames);
    }
    if (userStep_ == 1.0) {
        std::size_t done = 0;
        while (done < frames) {
            const std::size_t want = std::min(chunkFrames, frames - done);
            const std::size_t got = std::min(proc_(userBuffer_.data(), want), want);
            for (std::size_t i = 0; i < got; ++i) {
                std::array<float, 2> f{};
                frameAt(i, f);
                out[done + i] = StereoFrame{f[0], f[1]};
            }
            done += got;
            // A short return from the procedure ends this block, and mix takes it as the stream's
            // end.
            if (got < want) {
                break;
            }
        }
        return done;
    }
    // Another rate: linear interpolation over chunks of input; the state lives in locals while
    // the loop runs.
    std::array<float, 2> prev = userPrev_;
    std::array<float, 2> next = userNext_;
    double phase = userPhase_;
    std::size_t inputPos = 0, inputCount = 0;
    std::size_t i = 0;
    for (; i < frames; ++i) {
        bool dry = false;
        while (phase >= 1.0) {
            if (inputPos == inputCount) {
                // Exactly the input the rest of this block consumes (phase is at least 1
                // here), so no input is pulled and then dropped.
                const std::size_t need = std::min<std::size_t>(
                    chunkFrames, static_cast<std::size_t>(
                                     phase + static_cast<double>(frames - i - 1) * userStep_));
                inputCount = std::min(proc_(userBuffer_.data(), need), need);
                inputPos = 0;
                // An empty chunk ends the block early; the frames made so far are returned.
                if (inputCount == 0) {
                    dry = true;
                    break;
                }
            }
            prev = next;
            frameAt(inputPos++, next);
            phase -= 1.0;
        }
        if (dry) {
            break;
        }
        const auto t = static_cast<float>(phase);
        out[i] = StereoFrame{prev[0] + (next[0] - prev[0]) * t, prev[1] + (next[1] - prev[1]) * t};
        phase += userStep_;
    }
    // Saved so interpolation continues seamlessly in the next block.
    userPrev_ = prev;
    userNext_ = next;
    userPhase_ = phase;
    return i;
}

void Channel::takeEventsBefore(std::uint64_t frame) noexcept {
    // Not playing: changes due by now take effect at once.
    while (const GainEvent* e = nextEvent()) {
        if (e->frame >= frame) {
            break;
        }
        if (e->pan) {
            // Applied as a jump with no ramp, since nothing is being heard.
            pan_ = panTarget_ = e->target;
            panLeft_ = 0;
        } else {
            gain_ = gainTarget_ = e->target;
            gainLeft_ = 0;
        }
        events_.dropOne();
    }
}

void Channel::applyGains(StereoFrame* frames, std::size_t count) noexcept {
    // Event frames are counted on the channel's own played time, not on the device clock.
    const std::uint64_t firstFrame = played_.load(std::memory_order_relaxed);
    const GainEvent* next = nextEvent();
    for (std::size_t i = 0; i < count; ++i) {
        while (next != nullptr && next->frame <= firstFrame + i) {
            if (next->pan) {
                panTarget_ = next->target;
                // A ramp of 0 becomes 1, i.e. the change lands on the next frame; gain 1 to 0 over
                // 4 frames gives 0.75, 0.5, 0.25, then exactly 0 on the last step.
                panLeft_ = std::max<std::uint32_t>(next->ramp, 1);
                panStep_ = (panTarget_ - pan_) / static_cast<float>(panLeft_);
            } else {
                gainTarget_ = next->target;
                gainLeft_ = std::max<std::uint32_t>(next->ramp, 1);
                gainStep_ = (gainTarget_ - gain_) / static_cast<float>(gainLeft_);
            }
            events_.dropOne();
            next = nextEvent();
        }
        if (gainLeft_ > 0) {
            gain_ = --gainLeft_ == 0 ? gainTarget_ : gain_ + gainStep_;
        }
        if (panLeft_ > 0) {
            pan_ = --panLeft_ == 0 ? panTarget_ : pan_ + panStep_;
        }
        // Pan 0 leaves both sides at full gain; pan 0.5 keeps the right at gain and the left at
        // half.
        const float left = gain_ * std::min(1.0f, 1.0f - pan_);
        const float right = gain_ * std::min(1.0f, 1.0f + pan_);
        frames[i].left *= left;
        frames[i].right *= right;
    }
}

void Channel::writeHistory(const StereoFrame* frames, std::size_t count) noexcept {
    std::uint64_t written = historyWritten_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i) {
        // History is a ring of historyFrames_ stereo frames indexed by the total frames ever
        // written.
        const std::size_t at = (written % historyFrames_) * 2;
        history_[at].store(frames[i].left, std::memory_order_relaxed);
        history_[at + 1].store(frames[i].right, std::memory_order_relaxed);
        ++written;
    }
    historyWritten_.store(written, std::memory_order_release);
}

// Copies the latest n frames, oldest first, n at most half the ring; returns false if the writer
// moved more than historyFrames_ - n frames during the copy, because it could then have
// overwritten slots being read.
bool Channel::history(std::span<StereoFrame> out) const {
    const std::size_t n = std::min(out.size(), historyFrames_ / 2);
    const std::uint64_t before = historyWritten_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t index = before + i;
        // Fewer than n - i frames had been written, so this slot predates the channel's first
        // frame.
        if (index < n) {
            out[i] = StereoFrame{};  // nothing was mixed that long ago
            continue;
        }
        const std::size_t at = ((index - n) % historyFrames_) * 2;
        out[i] = StereoFrame{history_[at].load(std::memory_order_relaxed),
                             history_[at + 1].load(std::memory_order_relaxed)};
    }
    const std::uint64_t after = historyWritten_.load(std::memory_order_acquire);
    return after - before <= historyFrames_ - n;
}

void Channel::mix(float* out, std::size_t frames, std::uint64_t clock,
                  StereoFrame* scratch) noexcept {
    const std::uint64_t end = clock + frames;
    bool seekPending = false;
    if (!proc_) {
        const std::uint32_t done = seekDone_.load(std::memory_order_acquire);
        // The decoder finished a seek: old frames are dropped and consumed reset before
        // seekFlushed_ releases the decoder to fill again.
        if (done != seekFlushed_.load(std::memory_order_relaxed)) {
            ring_.clear();
            consumed_.store(0, std::memory_order_release);
            seekFlushed_.store(done, std::memory_order_release);
        }
        // A seek still waiting for the decoder mixes nothing, so no pre-seek audio is heard.
        seekPending = seekRequest_.load(std::memory_order_acquire) != done;
    }
    const bool playing = command_.load(std::memory_order_acquire) == kPlaying &&
                         !ended_.load(std::memory_order_relaxed);
    const std::uint64_t start = start_.load(std::memory_order_acquire);
    const std::uint64_t played = played_.load(std::memory_order_relaxed);
    if (!playing || start >= end || seekPending) {
        // Changes due by the channel's own time take effect now; later ones wait, also while
        // the channel is paused.
        takeEventsBefore(played + 1);
        return;
    }
    // A start inside this block begins part way: clock 1000, 512 frames, start 1200 gives offset
    // 200 and up to 312 frames.
    const std::size_t offset = start > clock ? static_cast<std::size_t>(start - clock) : 0;
    // On the first mixed block, events stamped at frame 0 take effect at once and the trim is
    // latched for the rest of playback.
    if (!begun_) {
        takeEventsBefore(1);
        trim_ = trimRequest_.load(std::memory_order_acquire);
        begun_ = true;
    }
    std::size_t want = frames - offset;
    const std::uint64_t stopAt = stopAt_.load(std::memory_order_acquire);
    const std::uint64_t first = clock + offset;
    // stopAt is ~0 when no stop frame is set; otherwise the pull is cut to end exactly on it.
    if (stopAt <= first) {
        want = 0;
    } else if (stopAt - first < want) {
        want = static_cast<std::size_t>(stopAt - first);
    }
    const std::size_t got = want > 0 ? pull(scratch, want) : 0;
    if (got > 0) {
        if (proc_) {
            // File streams are cleaned on their decoder thread; a user procedure's output is
            // only seen here.
            replaceNonFinite(reinterpret_cast<float*>(scratch), got * 2);
        }
        if (trim_ != 1.0f) {
            for (std::size_t i = 0; i < got; ++i) {
                scratch[i].left *= trim_;
                scratch[i].right *= trim_;
            }
        }
        if (const EffectChain* chain = chain_.load(std::memory_order_acquire)) {
            for (std::size_t i = 0; i < chain->count; ++i) {
                chain->slots[i]->process(reinterpret_cast<float*>(scratch), got);
            }
        }
        applyGains(scratch, got);
        if (stopAt != ~0ull) {
            // A cut at a set frame fades over its last 2 ms, so it never clicks.
            const std::uint64_t fade = static_cast<std::uint64_t>(options_.deviceRate) / 500;
            for (std::size_t i = 0; i < got; ++i) {
                const std::uint64_t left = stopAt - (first + i);
                if (left < fade) {
                    const float g = static_cast<float>(left) / static_cast<float>(fade);
                    scratch[i].left *= g;
                    scratch[i].right *= g;
                }
            }
        }
        float* dst = out + offset * 2;
        for (std::size_t i = 0; i < got; ++i) {
            dst[2 * i] += scratch[i].left;
            dst[2 * i + 1] += scratch[i].right;
        }
        writeHistory(scratch, got);
        // played_, consumed_ and lastMixEnd_ advance together; the position queries combine them.
        played_.store(played + got, std::memory_order_release);
        consumed_.fetch_add(static_cast<std::int64_t>(got), std::memory_order_acq_rel);
        lastMixEnd_.store(first + got, std::memory_order_release);
    }
    // Reaching the set stop frame ends the channel at that frame, even if more audio remained.
    if (stopAt != ~0ull && first + got >= stopAt) {
        endFrame_.store(stopAt, std::memory_order_release);
        ended_.store(true, std::memory_order_release);
        return;
    }
    if (got < want) {
        // For a file stream a short pull is an underrun unless the feed is finished and the ring
        // drained; only then does the channel end, at the frame after its last mixed frame.
        const bool finished =
            proc_ ? true : feedFinished_.load(std::memory_order_acquire) && ring_.readable() == 0;
        if (finished) {
            endFrame_.store(first + got, std::memory_order_release);
            ended_.store(true, std::memory_order_release);
        }
    }
}

}  // namespace noctiva::audio
