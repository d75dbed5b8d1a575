/*
 * Runs one deck: a file, a CD track or the line input played on a channel of the context's shared
 * library, with the deck's state (stop, play, pause, end), position, length, volume, pan and
 * effects. Methods call one another while holding lock_ (Arm calls PlayFileAt, CheckEnd calls
 * GetPosition), so lock_ must allow re-entry. A playing channel is never freed at once:
 * retireLocked schedules its stop at a frame and parks it in retiring_, and freeRetired frees it
 * once it has stopped. The end of a track is found by polling CheckEnd, or set ahead with ArmEnd
 * or EndAt, and TakeStream moves a live channel from one deck to another.
 */
#include "engine/audio_engine.hpp"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/text_paths.hpp"
#include "engine/output_setup.hpp"

namespace noctiva::engine {

namespace {

// "Track07.cda" -> 7; 0 when the name carries no track number.
int cdTrackNumber(const std::string& name) {
    // Example: "Track07.cda" has the stem "Track07", whose trailing digits "07" give 7; "Track" or
    // "7a" gives 0.
    const std::string stem = base::withoutExtension(base::filePart(name));
    std::size_t digits = stem.size();
    while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9') {
        --digits;
    }
    return digits == stem.size() ? 0 : std::atoi(stem.c_str() + digits);
}

}  // namespace

TAudioEngine::TAudioEngine(AudioContext& context)
    : context_(context), audio_(context.Audio()), sampleRate_(context.Settings().SampleRate) {
    // audio_ is the context's shared library, so this buffer length is applied to the library that
    // every deck uses.
    SetBufferLength(500);
}

TAudioEngine::~TAudioEngine() {
    // The end timer is switched off before stopping, and every retired channel is freed, even one
    // still playing.
    std::lock_guard guard(lock_);
    endTimerEnabled_ = false;
    stopLocked();
    freeRetired(true);
}

void TAudioEngine::retireLocked(std::uint64_t frame) {
    // The armed cut and ramp belonged to this channel, so they are cleared before it is handed to
    // retiring_; channel_ 0 then means the deck holds no stream.
    armedCut_ = 0;
    armedRampFrom_ = 0;
    armedRampTo_ = 0;
    audio_.stopAt(channel_, frame);
    retiring_.push_back(channel_);
    channel_ = 0;
}

void TAudioEngine::freeRetired(bool all) {
    std::erase_if(retiring_, [&](audio::ChannelId id) {
        // With `all` false only channels that have stopped are freed, so a retired channel fades
        // out fully before it is released.
        if (all || audio_.state(id) != audio::ChannelState::Playing) {
            audio_.freeChannel(id);
            return true;
        }
        return false;
    });
}

void TAudioEngine::InitDevice(int device) {
    std::lock_guard guard(lock_);
    stopLocked();
    const auto& options = context_.Options();
    // The result is not checked here: a device that failed shows up as failed opens. A chosen
    // device that is gone gives way to the system default.
    InitOutputDevice(
        audio_,
        audio::DeviceSettings{options.backend, device, sampleRate_, options.outputLatencyMs},
        audio::DeviceChoice{context_.Settings().OutputDevice, context_.Settings().InputDevice});
    TWsLineIn& lineIn = context_.LineIn();
    // Capture is started only once, however many times the device is set up.
    if (!lineIn.IsSetUp()) {
        lineIn.StartCapture();
    }
}

void TAudioEngine::PlayFile(const std::string& name) {
    PlayFileAt(name, 0);
}

bool TAudioEngine::Arm(const std::string& name, std::uint64_t startFrame) {
    std::lock_guard guard(lock_);
    // The stream is opened and started at startFrame. An open error, an attribute error or the
    // line input makes the arm fail, and the deck is then left stopped.
    PlayFileAt(name, startFrame);
    if (channel_ == 0 || lastError_ != 0 || isLineIn_) {
        stopLocked();
        return false;
    }
    armed_ = true;
    return true;
}

void TAudioEngine::ArmEnd(std::uint64_t cutFrame, std::uint64_t rampFrom, int steps, int stepMs) {
    std::lock_guard guard(lock_);
    if (channel_ == 0 || isLineIn_ || state_ != kStatePlay) {
        return;
    }
    armedCut_ = cutFrame;
    audio_.stopAt(channel_, cutFrame);
    if (rampFrom == 0 || steps <= 0) {
        return;
    }
    // Example: 4 steps of 50 ms at 48000 Hz give an interval of 2400 frames.
    const auto interval = static_cast<std::uint64_t>(std::int64_t{stepMs} * sampleRate_ / 1000);
    for (int k = 1; k <= steps; ++k) {
        // Step k sets volume 100 - k*100/steps, so the example gives 75, 50, 25 and 0 at rampFrom,
        // +2400, +4800 and +7200, each ramped over stepMs.
        RampVolume(100 - k * 100 / steps, rampFrom + static_cast<std::uint64_t>(k - 1) * interval,
                   stepMs);
    }
    // Set only after the ramps are queued; RampVolume skips frames inside this window, so setting
    // it first would drop every step.
    armedRampFrom_ = rampFrom;
    armedRampTo_ = rampFrom + static_cast<std::uint64_t>(steps - 1) * interval;
}

void TAudioEngine::DisarmEnd(bool keepRamp) {
    std::lock_guard guard(lock_);
    if (armedCut_ == 0) {
        return;
    }
    // Nothing is cancelled once the cut frame has passed; with keepRamp the fade already queued
    // stays on the stream.
    if (channel_ != 0 && armedCut_ > audio_.sampleClock()) {
        audio_.cancelStop(channel_);
        if (!keepRamp) {
            audio_.cancelRamps(channel_, 100);
        }
    }
    armedCut_ = 0;
    armedRampFrom_ = 0;
    armedRampTo_ = 0;
}

void TAudioEngine::TakeStream(TAudioEngine& from) {
    // scoped_lock takes both locks without a fixed order, so two decks handing streams to each
    // other cannot deadlock.
    std::scoped_lock guard(lock_, from.lock_);
    stopLocked();
    // The own channel was just stopped, so `from` receives 0 and is left with no stream.
    std::swap(channel_, from.channel_);
    lengthBytes_ = from.lengthBytes_;
    openedLengthBytes_ = from.openedLengthBytes_;
    endTimerEnabled_ = from.endTimerEnabled_;
    isLineIn_ = from.isLineIn_;
    lastError_ = from.lastError_;
    failedWhilePlaying_ = false;
    fileName_ = from.fileName_;
    endFrame_ = 0;
    armedCut_ = std::exchange(from.armedCut_, 0);
    armedRampFrom_ = std::exchange(from.armedRampFrom_, 0);
    armedRampTo_ = std::exchange(from.armedRampTo_, 0);
    eqHandles_ = from.eqHandles_;
    compressorHandle_ = from.compressorHandle_;
    const auto take = [](auto& mine, auto& theirs) {
        // Effect handles are moved and cleared on `from`, and the equaliser and compressor handles
        // are cleared below, so the effects on the channel now belong to this deck alone.
        mine.installed = std::exchange(theirs.installed, false);
        mine.handle = std::exchange(theirs.handle, 0);
    };
    take(reverb_, from.reverb_);
    take(flanger_, from.flanger_);
    take(echo_, from.echo_);
    take(gargle_, from.gargle_);
    state_ = channel_ != 0 ? kStatePlay : kStateStop;
    from.armed_ = false;
    from.state_ = kStateStop;
    from.fileName_.clear();
    from.eqHandles_ = {};
    from.compressorHandle_ = 0;
}

void TAudioEngine::CopySettingsFrom(TAudioEngine& deck) {
    // Only the settings are copied; the source deck's installed effect handles stay with its
    // channel.
    std::scoped_lock guard(lock_, deck.lock_);
    eqGains_ = deck.eqGains_;
    compressor_ = deck.compressor_;
    reverb_.record = deck.reverb_.record;
    flanger_.record = deck.flanger_.record;
    echo_.record = deck.echo_.record;
    gargle_.record = deck.gargle_.record;
    pan_ = deck.pan_;
}

bool TAudioEngine::HasStream() {
    std::lock_guard guard(lock_);
    return channel_ != 0;
}

void TAudioEngine::PlayFileAt(const std::string& name, std::uint64_t startFrame) {
    std::lock_guard guard(lock_);
    stopLocked();
    failedWhilePlaying_ = false;
    fileName_ = name;
    const std::string part = base::asciiLower(base::filePart(name));
    // Any file named "line.in", in any folder and in any letter case, selects the line input.
    isLineIn_ = part == "line.in";
    const audio::StreamFlags flags{SampleFormatOf(context_.Settings().Resolution), false};
    const std::string ext = base::extensionOf(part);
    audio::ErrorCode opened = audio::ErrorCode::Ok;
    if (ext == ".cda") {
        channel_ =
            audio_.openCdTrack(context_.Settings().CDDevice, cdTrackNumber(name), flags, opened);
    } else if (isLineIn_) {
        TWsLineIn& lineIn = context_.LineIn();
        channel_ = lineIn.Stream();
        lineIn.Activate();
    } else {
        channel_ = audio_.openFile(name, flags, opened);
    }
    endTimerEnabled_ = !isLineIn_;
    if (channel_ == 0) {
        // The open's own result: a file that did not open is never reported as started.
        lastError_ = static_cast<std::int32_t>(
            opened != audio::ErrorCode::Ok ? opened : audio::ErrorCode::FileRead);
        state_ = kStateStop;
        return;
    }
    if (!isLineIn_) {
        // The track's loudness correction is fixed before its first sample and kept to its end.
        if (const double gainDb = context_.TrackGainDb(name); gainDb != 0.0) {
            // Trim, equaliser and compressor are all installed before playAt, so the first sample
            // already goes through them.
            audio_.setTrim(channel_, DbToGain(gainDb));
        }
        InstallEqualizer();
        ReapplyEqualizer();
        InstallCompressor();
        ReapplyCompressor();
        audio_.playAt(channel_, startFrame);
    }
    // The line input has no length; the length at open is kept to compare with in LengthKnown.
    lengthBytes_ = isLineIn_ ? 0 : audio_.length(channel_);
    openedLengthBytes_ = lengthBytes_;
    // A failure here leaves the deck in Play with lastError_ set.
    const bool ok = audio_.setAttributes(channel_, audio::kKeepFrequency, 100, pan_);
    const audio::ErrorCode attributes = audio_.lastError();
    state_ = kStatePlay;
    lastError_ = ok ? 0 : static_cast<std::int32_t>(attributes);
}

void TAudioEngine::Pause() {
    std::lock_guard guard(lock_);
    if (isLineIn_) {
        return;
    }
    audio_.pause(channel_);
    // With no channel, a pause leaves the deck stopped.
    state_ = channel_ != 0 ? kStatePause : kStateStop;
}

void TAudioEngine::Resume() {
    std::lock_guard guard(lock_);
    if (isLineIn_) {
        return;
    }
    audio_.resume(channel_);
    state_ = channel_ != 0 ? kStatePlay : kStateStop;
}

void TAudioEngine::Stop() {
    std::lock_guard guard(lock_);
    stopLocked();
}

void TAudioEngine::stopLocked() {
    // The armed marks and effects are cleared first, and channels retired earlier that have
    // finished are freed, before the current channel is handled.
    armed_ = false;
    armedCut_ = 0;
    armedRampFrom_ = 0;
    armedRampTo_ = 0;
    ForgetEffects();
    freeRetired(false);
    // The line input's stream belongs to the line input, so it is only deactivated, never freed.
    if (isLineIn_) {
        if (context_.HasLineIn()) {
            context_.LineIn().Deactivate();
        }
    } else if (channel_ != 0) {
        // sampleRate_ / 250 frames is 4 ms, for example 192 frames at 48000 Hz. A paused or
        // finished channel is stopped and freed at once.
        if (audio_.state(channel_) == audio::ChannelState::Playing) {
            // A stop cuts within a few milliseconds with a short fade, never with a click.
            retireLocked(audio_.sampleClock() + static_cast<std::uint64_t>(sampleRate_) / 250);
        } else {
            audio_.stopChannel(channel_);
            audio_.freeChannel(channel_);
        }
    }
    channel_ = 0;
    state_ = kStateStop;
}

std::int32_t TAudioEngine::GetPosition() {
    std::lock_guard guard(lock_);
    if (isLineIn_ || state_ == kStateStop || state_ == kStateEnd) {
        return 0;
    }
    // With viewFrame_ set, the position is read as of that frame rather than now; a negative
    // result is read as 0.
    const std::int64_t bytes =
        viewFrame_ != 0 ? audio_.positionAt(channel_, viewFrame_) : audio_.position(channel_);
    if (bytes < 0) {
        return 0;
    }
    const auto seconds = static_cast<float>(audio_.bytesToSeconds(channel_, bytes));
    const auto ms = static_cast<std::int32_t>(std::trunc(seconds * 1000.0f));
    return ms < 0 ? 0 : ms;
}

std::int32_t TAudioEngine::GetLength() {
    std::lock_guard guard(lock_);
    if (isLineIn_) {
        return kLineInLength;
    }
    // The library's length becomes exact when the decoder reaches the real end; follow it, so a
    // file shorter than its header says still ends.
    const std::int64_t current = audio_.length(channel_);
    // A negative length (no channel) keeps the last known value.
    if (current >= 0) {
        lengthBytes_ = current;
    }
    const double seconds = audio_.bytesToSeconds(channel_, lengthBytes_);
    const auto ms = static_cast<std::int32_t>(std::trunc(seconds * 1000.0));
    return ms < 0 ? 0 : ms;
}

bool TAudioEngine::LengthKnown() {
    std::lock_guard guard(lock_);
    if (isLineIn_ || channel_ == 0) {
        return true;
    }
    // The length is also taken as known when the current estimate has not grown beyond its value
    // at open.
    return audio_.lengthIsExact(channel_) || audio_.length(channel_) <= openedLengthBytes_;
}

std::string TAudioEngine::GetFileName() {
    std::lock_guard guard(lock_);
    return fileName_;
}

std::int32_t TAudioEngine::GetPan() {
    std::lock_guard guard(lock_);
    const auto attrs = audio_.attributes(channel_);
    return attrs ? attrs->pan : 0;
}

std::string TAudioEngine::GetFilter() const {
    return "mp3/wav/ogg/wma|*.mp3;*.wav;*.ogg;*.wma|";
}

void TAudioEngine::GetSpectrum(std::array<float, 513>& buffer) {
    std::lock_guard guard(lock_);
    // Only the first 512 values are filled; the 513th stays 0, as all of them do unless the deck
    // is playing.
    buffer.fill(0.0f);
    if (state_ == kStatePlay && audio_.state(channel_) == audio::ChannelState::Playing) {
        audio_.fft1024(channel_, std::span<float, 512>(buffer.data(), 512));
    }
}

std::int32_t TAudioEngine::GetFileLength(const std::string& name) {
    // This is a separate stream used only for measuring, freed at once; the deck's channel and
    // lock are not touched, and -1 means the file did not open.
    const audio::ChannelId stream =
        audio_.openFile(name, audio::StreamFlags{audio::SampleFormat::Int16, true});
    if (stream == 0) {
        return -1;
    }
    const double seconds = audio_.bytesToSeconds(stream, audio_.length(stream));
    audio_.freeChannel(stream);
    const auto ms = static_cast<std::int32_t>(std::trunc(seconds * 1000.0));
    return ms < 0 ? 0 : ms;
}

void TAudioEngine::SetPosition(std::int32_t ms) {
    std::lock_guard guard(lock_);
    if (isLineIn_) {
        return;
    }
    const std::int64_t bytes =
        audio_.secondsToBytes(channel_, static_cast<double>(static_cast<float>(ms) / 1000.0f));
    audio_.setPosition(channel_, bytes);
}

void TAudioEngine::SetMasterVolume(std::int32_t volume) {
    audio_.setMasterVolume(volume);
}

std::int32_t TAudioEngine::GetMasterVolume() {
    return audio_.masterVolume();
}

void TAudioEngine::SetVolume(std::int32_t volume) {
    std::lock_guard guard(lock_);
    audio_.setAttributes(channel_, audio::kKeepFrequency, volume, audio::kKeepPan);
}

void TAudioEngine::RampVolume(std::int32_t volume, std::uint64_t atFrame, int rampMs) {
    std::lock_guard guard(lock_);
    // The armed fade already holds a ramp at this frame, so a second one would conflict with it.
    if (armedRampFrom_ != 0 && atFrame >= armedRampFrom_ && atFrame <= armedRampTo_) {
        // Already on the stream since the end was armed.
        return;
    }
    // Example: 50 ms at 48000 Hz gives 2400 frames; a negative rampMs gives 0 frames, and atFrame
    // 0 means now.
    const auto frames = static_cast<std::uint32_t>(std::max(0, rampMs) *
                                                   static_cast<std::int64_t>(sampleRate_) / 1000);
    audio_.rampVolume(channel_, volume, atFrame == 0 ? audio_.sampleClock() : atFrame, frames);
}

std::int32_t TAudioEngine::GetVolume() {
    std::lock_guard guard(lock_);
    const auto attrs = audio_.attributes(channel_);
    return attrs ? attrs->volume : -1;
}

void TAudioEngine::SetPan(std::int32_t pan) {
    std::lock_guard guard(lock_);
    pan_ = pan;
    audio_.setAttributes(channel_, audio::kKeepFrequency, audio::kKeepVolume, pan);
}

std::int32_t TAudioEngine::GetState() {
    std::lock_guard guard(lock_);
    return state_;
}

void TAudioEngine::SetBufferLength(std::int32_t ms) {
    audio_.setBufferLengthMs(ms);
}

std::pair<std::int32_t, std::int32_t> TAudioEngine::GetLevels() {
    std::lock_guard guard(lock_);
    const std::int32_t level = audio_.level(channel_);
    if (level == -1) {
        return {0, 0};
    }
    // The level packs two 16-bit values: 0x00100020 gives {16, 32}; -1 gives {0, 0}.
    return {(level >> 16) & 0xFFFF, level & 0xFFFF};
}

bool TAudioEngine::fileExists() const {
    if (fileName_.empty()) {
        return false;
    }
    struct stat st {};
    // For a CD track the file name is not a real file, so the CD device path is checked instead.
    if (base::asciiLower(base::extensionOf(fileName_)) == ".cda") {
        // A CD track is there as long as its drive (or image) is.
        return ::stat(context_.Settings().CDDevice.c_str(), &st) == 0;
    }
    return ::stat(fileName_.c_str(), &st) == 0;
}

void TAudioEngine::CheckEnd(int lookaheadMs) {
    std::lock_guard guard(lock_);
    if (!endTimerEnabled_) {
        return;
    }
    // Each poll order is: free finished retired channels, then the ran-dry test, then the near-end
    // test, then the existence check.
    freeRetired(false);
    if (state_ == kStatePlay && channel_ != 0) {
        // A stream that ran dry before its estimated end has ended too; so has one whose file
        // failed part-way through, which is remembered as the deck's error.
        const auto ranDry = audio_.endFrame(channel_);
        // While viewing a past frame, only an end at or before that frame counts.
        if (ranDry && (viewFrame_ == 0 || *ranDry <= viewFrame_)) {
            const audio::ErrorCode failure = audio_.streamError(channel_);
            endFrame_ = *ranDry;
            stopLocked();
            state_ = kStateEnd;
            if (failure != audio::ErrorCode::Ok) {
                lastError_ = static_cast<std::int32_t>(failure);
                failedWhilePlaying_ = true;
            }
            return;
        }
        // A length that is still an estimate is no end: a stream whose header under-states it
        // plays on, and its end is taken once decoding (which runs ahead of what is heard) has
        // found it, or when the stream runs dry.
        if (audio_.lengthIsExact(channel_) &&
            GetPosition() >= GetLength() - kEndMarginMs - lookaheadMs) {
            // lookaheadMs moves the end test that much earlier. When the frame with kEndMarginMs
            // left is known, the channel plays on until that frame; otherwise it stops now.
            if (const auto at = FrameAtRemaining(kEndMarginMs)) {
                endFrame_ = *at;
                ForgetEffects();
                retireLocked(*at);
            } else {
                endFrame_ = audio_.sampleClock();
                stopLocked();
            }
            state_ = kStateEnd;
            return;
        }
    }
    const std::int64_t now = context_.Clock().monotonicMs();
    // The file check runs at most once every kExistenceCheckMs and never while a past frame is
    // viewed.
    if (viewFrame_ != 0 || now - lastExistenceCheckMs_ < kExistenceCheckMs) {
        return;
    }
    lastExistenceCheckMs_ = now;
    if (!fileExists()) {
        if (state_ == kStatePlay && channel_ != 0) {
            // The file went away under a playing track (a deleted file, a removed medium): the
            // track ends here, as at its real end, so the list moves on instead of sitting in
            // dead air with the track still highlighted.
            endFrame_ = audio_.sampleClock() + static_cast<std::uint64_t>(sampleRate_) / 250;
            // The cut comes 4 ms ahead (sampleRate_ / 250 frames) so the track does not click.
            ForgetEffects();
            retireLocked(endFrame_);
            state_ = kStateEnd;
            lastError_ = static_cast<std::int32_t>(audio::ErrorCode::FileNotFound);
            failedWhilePlaying_ = true;
        } else {
            // A file that is gone while the deck is not playing only stops the deck, with no error
            // recorded.
            stopLocked();
        }
    }
}

bool TAudioEngine::TakeFailure() {
    std::lock_guard guard(lock_);
    // The flag is cleared as it is read, so each failure is reported once.
    return std::exchange(failedWhilePlaying_, false);
}

void TAudioEngine::EndAt(std::uint64_t frame) {
    std::lock_guard guard(lock_);
    const std::uint64_t now = audio_.sampleClock();
    // A frame that is in the future ends the channel at that frame; a past frame, no channel or
    // the line input stops at once. Either way the deck reads as ended.
    if (frame > now && channel_ != 0 && !isLineIn_) {
        ForgetEffects();
        retireLocked(frame);
        endFrame_ = frame;
    } else {
        stopLocked();
        endFrame_ = now;
    }
    channel_ = 0;
    state_ = kStateEnd;
}

std::optional<std::uint64_t> TAudioEngine::FrameAtRemaining(int ms) {
    std::lock_guard guard(lock_);
    if (channel_ == 0 || isLineIn_ || state_ != kStatePlay) {
        return std::nullopt;
    }
    const auto format = audio_.format(channel_);
    const std::int64_t length = audio_.length(channel_);
    const std::int64_t mixed = audio_.mixedPosition(channel_);
    if (!format || length < 0 || mixed < 0) {
        return std::nullopt;
    }
    const std::int64_t bpf = format->bytesPerFrame();
    // Example: a 44100 Hz stream of 441000 frames with ms 500 gives a target of 441000 - 22050 =
    // 418950 frames.
    const std::int64_t target =
        length / bpf - static_cast<std::int64_t>(ms) * format->sampleRate / 1000;
    if (viewFrame_ != 0) {
        // As of a past frame: the exact frame, even where it lies before now.
        return audio_.frameOfPosition(channel_, std::max<std::int64_t>(0, target) * bpf);
    }
    // Continuing the example: mixed at 400000 frames gives 18950 frames ahead, which at an output
    // rate of 48000 Hz becomes 18950 * 48000 / 44100 = 20625 frames after base.
    const std::int64_t ahead = target - mixed / bpf;
    // A stream that has not begun yet starts at its start frame.
    const std::uint64_t clock = audio_.sampleClock();
    const std::uint64_t base = std::max(clock, audio_.startFrame(channel_).value_or(clock));
    // A target already passed gives base, the earliest frame that can still be scheduled.
    if (ahead <= 0) {
        return base;
    }
    return base + static_cast<std::uint64_t>(ahead * sampleRate_ / format->sampleRate);
}

std::int32_t TAudioEngine::MsUntilEnd() {
    std::lock_guard guard(lock_);
    if (state_ != kStatePlay || isLineIn_ || channel_ == 0) {
        return -1;
    }
    // -1 (above) means no playing stream; the result here is never below 0.
    return std::max(0, GetLength() - kEndMarginMs - GetPosition());
}

std::uint64_t TAudioEngine::StartFrame() {
    std::lock_guard guard(lock_);
    // 0 when the library reports no start frame for the channel.
    return audio_.startFrame(channel_).value_or(0);
}

void TAudioEngine::Destroy() {
    std::lock_guard guard(lock_);
    endTimerEnabled_ = false;
    stopLocked();
    freeRetired(true);
    // audio_ is the context's shared library, so this stops and frees it for every deck that uses
    // it.
    audio_.stop();
    audio_.free();
}

void TAudioEngine::ReleaseDeck() {
    // The same teardown as the destructor, with the shared library left running.
    std::lock_guard guard(lock_);
    endTimerEnabled_ = false;
    stopLocked();
    freeRetired(true);
}

}  // namespace noctiva::engine
