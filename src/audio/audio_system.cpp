/*
 * Fronts the audio engine: most calls take engine_->lock, find the channel by its id, act on it
 * and leave their outcome in a per-thread error that lastError() returns. Channels come from
 * openSource() or openUserStream(). They are mixed by the mixer on the output backend's thread, or
 * in render() on an offline backend; decode-only channels are read through readDecoded() instead.
 * Times are frames of the mixer's sample clock, positions are bytes of the stream's own format.
 * free() and switchOutput() take switchLock before the control lock, so device changes never
 * overlap with each other or with teardown.
 */
#include "audio/audio_system.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "audio/cd_source.hpp"
#include "audio/devices.hpp"
#include "audio/effect.hpp"
#include "audio/engine.hpp"
#include "audio/ffmpeg_source.hpp"

namespace noctiva::audio {

namespace {
constexpr int kMinBufferMs = 150;
constexpr int kMaxBufferMs = 5000;
// Volume and pan changes glide over this long, so they never click.
constexpr int kDeclickMs = 5;
constexpr int kMaxDeviceRate = 192000;
// 192000 / 50 = 3840 frames, the most that level() ever reads.
constexpr std::size_t kMaxLevelFrames = kMaxDeviceRate / 50;  // 20 ms at the highest rate
}  // namespace

AudioSystem::AudioSystem() : engine_(std::make_unique<Engine>()) {}

AudioSystem::~AudioSystem() {
    free();
}

namespace {
// Each thread's last error: the UI thread's failed open must not be reset by a fade step on the
// fade timer's thread before it is read.
thread_local ErrorCode callerError = ErrorCode::Ok;
}  // namespace

// Only calls made on the calling thread change this value, so it stays the result of that thread's
// last call.
ErrorCode AudioSystem::lastError() const {
    return callerError;
}

// fail() and succeed() return false and true, so callers can record the error and return in a
// single statement.
bool AudioSystem::fail(ErrorCode code) const {
    callerError = code;
    return false;
}

bool AudioSystem::succeed() const {
    callerError = ErrorCode::Ok;
    return true;
}

// For an unknown id this returns onBadHandle, with BadHandle as the error; otherwise it returns
// read's result with Ok. Example: state() on a freed id gives Stopped.
template <typename Fallback, typename Read>
auto AudioSystem::query(ChannelId id, Fallback onBadHandle, Read&& read)
    -> decltype(read(std::declval<ChannelEntry&>())) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        fail(ErrorCode::BadHandle);
        return onBadHandle;
    }
    succeed();
    return read(*entry);
}

template <typename Act>
bool AudioSystem::command(ChannelId id, Act&& act) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        return fail(ErrorCode::BadHandle);
    }
    const ErrorCode result = act(*entry);
    return result == ErrorCode::Ok ? succeed() : fail(result);
}

bool AudioSystem::init(const DeviceSettings& settings, const DeviceChoice& choice) {
    std::lock_guard guard(engine_->lock);
    if (engine_->initialised) {
        return fail(ErrorCode::AlreadyInitialised);
    }
    // Only device rates from 8000 to 192000 Hz are accepted.
    if (settings.sampleRate < 8000 || settings.sampleRate > kMaxDeviceRate) {
        return fail(ErrorCode::DeviceFormat);
    }
    engine_->settings = settings;
    engine_->choice = choice;
    Backend backend = settings.backend;
    if (backend == Backend::PortAudio && settings.device == 0) {
        backend = Backend::Null;  // device 0 is "no sound"
    }
    engine_->settings.backend = backend;
    // The latency is held to 5 ms at least; for example, 2 ms becomes 5.
    const int latencyMs = std::clamp(settings.outputLatencyMs, 5, kMaxOutputLatencyMs);
    if (backend == Backend::PortAudio) {
        ErrorCode error = ErrorCode::Ok;
        engine_->output = openPortAudioOutput(engine_->mixer, settings.device, choice.outputId,
                                              settings.sampleRate, latencyMs, error);
        if (!engine_->output) {
            return fail(error);
        }
    } else if (backend == Backend::Null) {
        engine_->output = openNullOutput(engine_->mixer, settings.sampleRate, latencyMs);
    }
    engine_->mixer.setRunningInRealTime(backend != Backend::Offline, settings.sampleRate);
    // An offline backend opens no output, so nothing is started here and only render() moves the
    // mixer.
    if (engine_->output && !engine_->output->start()) {
        engine_->output.reset();
        return fail(ErrorCode::NoDevice);
    }
    // The flag is set only once the device runs. After a failure, init() may be called again.
    engine_->initialised = true;
    return succeed();
}

bool AudioSystem::isInitialised() const {
    std::lock_guard guard(engine_->lock);
    return engine_->initialised;
}

// Only the device is stopped; channels, positions and the sample clock stay as they are.
bool AudioSystem::stop() {
    std::lock_guard guard(engine_->lock);
    if (!engine_->initialised) {
        return fail(ErrorCode::NotInitialised);
    }
    if (engine_->output) {
        engine_->output->stop();
    }
    return succeed();
}

bool AudioSystem::start() {
    std::lock_guard guard(engine_->lock);
    if (!engine_->initialised) {
        return fail(ErrorCode::NotInitialised);
    }
    if (engine_->output && !engine_->output->start()) {
        return fail(ErrorCode::NoDevice);
    }
    return succeed();
}

void AudioSystem::free() {
    // The locks are taken in the same order as in switchOutput(), so free() waits for a device
    // change in progress to finish.
    const std::lock_guard switching(engine_->switchLock);
    std::lock_guard guard(engine_->lock);
    if (engine_->output) {
        engine_->output->stop();
    }
    for (std::size_t i = 0; i < engine_->channels.size(); ++i) {
        if (engine_->channels[i].channel) {
            // Channels are released only after the output has stopped, so the mixer no longer runs
            // them.
            engine_->release(engine_->channels[i], i);
        }
    }
    engine_->output.reset();
    engine_->recorder.reset();
    engine_->initialised = false;
    succeed();
}

// The programme must not stop for a device change, and only one thread may mix at a time, so
// the mix moves over in four steps: the new device is opened first (if it will not open, the old
// one simply plays on); the whole output fades out on the old device; the old device stops and
// the new one starts at silence; the output fades in there. The mixer, its channels and the sample
// clock stay as they are: the clock stands still for the moment no device mixes and goes on from
// the same frame, so everything placed on it (starts, fades, mix points) still lands where it was
// meant to in the programme. The control lock is held only for the exchange itself, so the fade
// timer is never held up by a device that takes its time to open.
bool AudioSystem::switchOutput(const std::string& id, int fadeMs) {
    const std::lock_guard switching(engine_->switchLock);
    std::unique_lock guard(engine_->lock);
    if (!engine_->initialised) {
        return fail(ErrorCode::NotInitialised);
    }
    if (engine_->settings.backend != Backend::PortAudio || !engine_->output) {
        return fail(ErrorCode::NotAvailable);
    }
    const int rate = engine_->settings.sampleRate;
    const int latencyMs = std::clamp(engine_->settings.outputLatencyMs, 5, kMaxOutputLatencyMs);
    // The device is opened without the control lock; see the note above.
    guard.unlock();

    ErrorCode error = ErrorCode::Ok;
    std::unique_ptr<OutputBackend> next =
        openPortAudioOutput(engine_->mixer, 1, id, rate, latencyMs, error);
    if (!next) {
        return fail(error);
    }
    Mixer& mixer = engine_->mixer;
    // Example: a fade of 300 ms at 48000 Hz is 14400 frames; a negative fade counts as 0.
    const auto fadeFrames = static_cast<std::uint32_t>(std::max(fadeMs, 0) * rate / 1000);
    mixer.fadeOutput(0.0f, fadeFrames);
    // A device that has stopped taking sound never gets there: give it the fade and a little more.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(fadeMs, 0) + 250);
    while (mixer.outputGain() > 0.0f && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The end of the fade is still on its way to the speaker: the device plays on (silence, the
    // mixer holds) until it has been heard, since a stop may drop what the device still holds.
    if (mixer.outputGain() == 0.0f) {
        guard.lock();
        const int latency = engine_->latencyFrames();
        guard.unlock();
        // Example: with 2400 frames of latency at 48000 Hz, the wait is 2 × 2400 × 1000 / 48000 +
        // 20 = 120 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * latency * 1000 / rate + 20));
    }
    guard.lock();
    std::unique_ptr<OutputBackend> old = std::move(engine_->output);
    old->stop();
    // The gain is forced to 0, so the next device starts silent even when the deadline cut the
    // fade short.
    mixer.setOutputGainNow(0.0f);
    ErrorCode result = ErrorCode::Ok;
    if (next->start()) {
        engine_->output = std::move(next);
        engine_->settings.device = 1;
        engine_->choice.outputId = id;
    } else if (old->start()) {
        // The new device opened but will not run: the old one carries on.
        engine_->output = std::move(old);
        result = ErrorCode::NoDevice;
    } else {
        result = ErrorCode::NoDevice;
        // The result stays NoDevice, but the output is replaced all the same, so the mixer keeps
        // running.
        engine_->output = fallbackOutputLocked(rate, latencyMs);
    }
    guard.unlock();
    // A fresh device first fills its buffer in a burst; the programme comes back once it asks
    // for sound at its own pace (held silent until then, nothing is lost).
    const std::uint32_t passes = mixer.passes();
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (mixer.passes() < passes + 4 && std::chrono::steady_clock::now() < settle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    mixer.fadeOutput(1.0f, fadeFrames);
    // Closing a device can wait for its last buffers; nothing needs the lock for that.
    old.reset();
    next.reset();
    return result == ErrorCode::Ok ? succeed() : fail(result);
}

std::unique_ptr<OutputBackend> AudioSystem::fallbackOutputLocked(int rate, int latencyMs) {
    // Neither device runs: the system default, and failing that no sound at all, so the sample
    // clock, and with it the automation and its report, goes on.
    ErrorCode error = ErrorCode::Ok;
    // An empty id asks for the system's default output.
    std::unique_ptr<OutputBackend> out =
        openPortAudioOutput(engine_->mixer, 1, "", rate, latencyMs, error);
    if (out && out->start()) {
        engine_->settings.device = 1;
        engine_->choice.outputId.clear();
        return out;
    }
    out = openNullOutput(engine_->mixer, rate, latencyMs);
    out->start();
    // Device 0 makes outputIsSilent() report true.
    engine_->settings.device = 0;
    engine_->choice.outputId.clear();
    return out;
}

std::string AudioSystem::outputDeviceId() const {
    std::lock_guard guard(engine_->lock);
    return engine_->choice.outputId;
}

bool AudioSystem::outputIsSilent() const {
    std::lock_guard guard(engine_->lock);
    return !engine_->initialised || engine_->settings.backend != Backend::PortAudio ||
           engine_->settings.device == 0;
}

int AudioSystem::sampleRate() const {
    std::lock_guard guard(engine_->lock);
    return engine_->initialised ? engine_->settings.sampleRate : 0;
}

std::vector<DeviceInfo> AudioSystem::outputDevices() {
    // The first row, "No sound", stands for device 0, which init() treats as no sound.
    std::vector<DeviceInfo> devices{DeviceInfo{"No sound", false, ""}};
    for (auto& d : listOutputDevices()) {
        devices.push_back(std::move(d));
    }
    return devices;
}

void AudioSystem::setBufferLengthMs(int ms) {
    std::lock_guard guard(engine_->lock);
    // Example: 100 ms is held to 150 and 8000 ms to 5000. This value is kept even before init().
    engine_->bufferMs = std::clamp(ms, kMinBufferMs, kMaxBufferMs);
    succeed();
}

int AudioSystem::bufferLengthMs() const {
    std::lock_guard guard(engine_->lock);
    return engine_->bufferMs;
}

void AudioSystem::setVolumeCurve(VolumeCurve curve) {
    std::lock_guard guard(engine_->lock);
    engine_->curve = curve;
    // The master gain is worked out again with the new curve, so the change is heard at once.
    engine_->mixer.setMasterGain(engine_->gainOf(engine_->masterVolume));
    succeed();
}

VolumeCurve AudioSystem::volumeCurve() const {
    std::lock_guard guard(engine_->lock);
    return engine_->curve;
}

bool AudioSystem::setMasterVolume(int volume) {
    std::lock_guard guard(engine_->lock);
    if (!engine_->initialised) {
        return fail(ErrorCode::NotInitialised);
    }
    if (volume < 0 || volume > 100) {
        return fail(ErrorCode::Parameter);
    }
    engine_->masterVolume = volume;
    engine_->mixer.setMasterGain(engine_->gainOf(volume));
    return succeed();
}

int AudioSystem::masterVolume() const {
    std::lock_guard guard(engine_->lock);
    if (!engine_->initialised) {
        fail(ErrorCode::NotInitialised);
        return -1;
    }
    succeed();
    return engine_->masterVolume;
}

// The mixer's load as a percentage, read without the control lock.
float AudioSystem::cpuLoad() const {
    return engine_->mixer.load() * 100.0f;
}

std::uint64_t AudioSystem::sampleClock() const {
    return engine_->mixer.clock();
}

int AudioSystem::outputLatencyFrames() const {
    std::lock_guard guard(engine_->lock);
    return engine_->latencyFrames();
}

std::optional<ThreadPriority> AudioSystem::outputThreadPriority() const {
    std::lock_guard guard(engine_->lock);
    // A missing output or a thread id of 0 gives no priority.
    const pid_t thread = engine_->output ? engine_->output->threadId() : 0;
    if (thread == 0) {
        return std::nullopt;
    }
    return threadPriority(thread);
}

template <typename Make>
ChannelId AudioSystem::openSource(StreamFlags flags, Make&& make) {
    std::lock_guard guard(engine_->lock);
    // Decode-only channels may be opened before init(); playable ones need it. A return of 0 means
    // the channel failed to open.
    if (!flags.decodeOnly && !engine_->initialised) {
        fail(ErrorCode::NotInitialised);
        return 0;
    }
    ErrorCode error = ErrorCode::Ok;
    std::unique_ptr<Source> source = make(error);
    if (!source) {
        fail(error);
        return 0;
    }
    ChannelOptions options = engine_->channelOptions();
    if (flags.decodeOnly) {
        // Read on the caller's thread at the stream's own rate; never mixed.
        options.threaded = false;
        options.deviceRate = source->format().sampleRate;
    }
    const ChannelId id = engine_->add(std::make_unique<Channel>(std::move(source), options),
                                      flags.decodeOnly, error);
    // The error from add() becomes the caller's error, whether Ok or not.
    callerError = error;
    return id;
}

ChannelId AudioSystem::openFile(const std::string& path, StreamFlags flags) {
    return openSource(flags, [&](ErrorCode& error) -> std::unique_ptr<Source> {
        return FfmpegSource::open(path, flags.format, error);
    });
}

ChannelId AudioSystem::openFile(const std::string& path, StreamFlags flags, ErrorCode& error) {
    const ChannelId id = openFile(path, flags);
    error = lastError();
    return id;
}

ChannelId AudioSystem::openCdTrack(const std::string& device, int track, StreamFlags flags,
                                   ErrorCode& error) {
    const ChannelId id = openCdTrack(device, track, flags);
    error = lastError();
    return id;
}

ChannelId AudioSystem::openCdTrack(const std::string& device, int track, StreamFlags flags) {
    return openSource(
        flags, [&](ErrorCode& error) { return openCdSource(device, track, flags.format, error); });
}

ChannelId AudioSystem::openUserStream(int rate, int channels, UserStreamProc proc) {
    std::lock_guard guard(engine_->lock);
    if (!engine_->initialised) {
        fail(ErrorCode::NotInitialised);
        return 0;
    }
    if (rate < 1000 || rate > 192000 || channels < 1 || channels > 8 || !proc) {
        fail(ErrorCode::Parameter);
        return 0;
    }
    ErrorCode error = ErrorCode::Ok;
    const ChannelId id = engine_->add(
        std::make_unique<Channel>(rate, channels, std::move(proc), engine_->channelOptions()),
        false, error);
    callerError = error;
    return id;
}

bool AudioSystem::freeChannel(ChannelId id) {
    return command(id, [&](ChannelEntry& entry) {
        // The entry lives in engine_->channels, so its distance from data() is its slot index.
        engine_->release(entry, static_cast<std::size_t>(&entry - engine_->channels.data()));
        return ErrorCode::Ok;
    });
}

bool AudioSystem::play(ChannelId id, bool restart) {
    // ~0 asks for a seek to the start and play now; 0 means play from where the channel stands.
    return playAt(id, restart ? ~0ull : 0);
}

bool AudioSystem::playAt(ChannelId id, std::uint64_t frame) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        return fail(ErrorCode::BadHandle);
    }
    if (entry->decodeOnly) {
        return fail(ErrorCode::NotPlayable);
    }
    if (frame == ~0ull) {  // restart from the beginning, now
        entry->channel->seek(0);
        frame = 0;
    }
    // A start "at once" is kept as the frame it happens on, so callers can tell where it began.
    entry->channel->play(std::max(frame, engine_->mixer.clock()));
    return succeed();
}

bool AudioSystem::pause(ChannelId id) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        return fail(ErrorCode::BadHandle);
    }
    // Only a playing channel can be paused, and only a paused one can be resumed; anything else
    // gives NotAvailable.
    if (entry->channel->state() != ChannelState::Playing) {
        return fail(ErrorCode::NotAvailable);
    }
    entry->channel->pause();
    return succeed();
}

bool AudioSystem::resume(ChannelId id) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        return fail(ErrorCode::BadHandle);
    }
    if (entry->channel->state() != ChannelState::Paused) {
        return fail(ErrorCode::NotAvailable);
    }
    entry->channel->play(0);
    return succeed();
}

bool AudioSystem::stopChannel(ChannelId id) {
    return command(id, [&](ChannelEntry& entry) {
        entry.channel->stop();
        return ErrorCode::Ok;
    });
}

ChannelState AudioSystem::state(ChannelId id) {
    return query(id, ChannelState::Stopped,
                 [&](ChannelEntry& entry) { return entry.channel->state(); });
}

std::optional<std::uint64_t> AudioSystem::startFrame(ChannelId id) {
    return query(id, std::nullopt,
                 [&](ChannelEntry& entry) { return entry.channel->startFrame(); });
}

std::optional<std::uint64_t> AudioSystem::endFrame(ChannelId id) {
    return query(id, std::nullopt, [&](ChannelEntry& entry) { return entry.channel->endFrame(); });
}

ErrorCode AudioSystem::streamError(ChannelId id) {
    return query(id, ErrorCode::BadHandle,
                 [&](ChannelEntry& entry) { return entry.channel->streamError(); });
}

std::optional<StreamFormat> AudioSystem::format(ChannelId id) {
    return query(id, std::nullopt, [&](ChannelEntry& entry) {
        return std::optional<StreamFormat>(entry.channel->format());
    });
}

std::int64_t AudioSystem::length(ChannelId id) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        fail(ErrorCode::BadHandle);
        return -1;
    }
    if (entry->channel->isUser()) {
        fail(ErrorCode::NotAvailable);
        return -1;
    }
    succeed();
    // Frames times bytes per frame. Example: 44100 frames at 4 bytes a frame give 176400 bytes.
    // User streams have no length and give -1.
    return entry->channel->lengthFrames() * entry->channel->format().bytesPerFrame();
}

bool AudioSystem::lengthIsExact(ChannelId id) {
    return query(id, false, [&](ChannelEntry& entry) {
        return !entry.channel->isUser() && entry.channel->lengthIsExact();
    });
}

std::int64_t AudioSystem::position(ChannelId id) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        fail(ErrorCode::BadHandle);
        return -1;
    }
    succeed();
    const std::int64_t frames =
        entry->channel->positionFrames(engine_->mixer.clock(), engine_->latencyFrames());
    return frames * entry->channel->format().bytesPerFrame();
}

std::int64_t AudioSystem::positionAt(ChannelId id, std::uint64_t frame) {
    return query(id, -1, [&](ChannelEntry& entry) -> std::int64_t {
        const auto latency = static_cast<std::uint64_t>(engine_->latencyFrames());
        // The device frame is moved back by the output latency to find how far the channel had
        // been mixed by then. Example: frame 10000 with 2400 frames of latency reads at 7600;
        // frames within the latency read at 0.
        const std::uint64_t mixedBy = frame > latency ? frame - latency : 0;
        return entry.channel->mixedFramesAt(mixedBy) * entry.channel->format().bytesPerFrame();
    });
}

std::optional<std::uint64_t> AudioSystem::frameOfPosition(ChannelId id, std::int64_t bytes) {
    return query(id, std::optional<std::uint64_t>{},
                 [&](ChannelEntry& entry) -> std::optional<std::uint64_t> {
                     const std::int64_t bpf = entry.channel->format().bytesPerFrame();
                     // A format with no bytes per frame gives no answer instead of a division by
                     // zero.
                     if (bpf <= 0) {
                         return std::nullopt;
                     }
                     return entry.channel->deviceFrameOf(bytes / bpf);
                 });
}

bool AudioSystem::setPosition(ChannelId id, std::int64_t bytes) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        return fail(ErrorCode::BadHandle);
    }
    if (entry->channel->isUser()) {
        return fail(ErrorCode::NotAvailable);
    }
    const int bpf = entry->channel->format().bytesPerFrame();
    // Bytes are rounded down to whole frames. A frame equal to the length is still allowed, so a
    // seek to the very end succeeds.
    const std::int64_t frame = bytes / bpf;
    if (bytes < 0 || frame > entry->channel->lengthFrames()) {
        return fail(ErrorCode::Position);
    }
    return entry->channel->seek(frame) ? succeed() : fail(ErrorCode::Position);
}

double AudioSystem::bytesToSeconds(ChannelId id, std::int64_t bytes) {
    const auto f = format(id);
    if (!f) {
        return -1.0;
    }
    // Only whole frames count. Example: 176402 bytes at 4 bytes a frame and 44100 Hz are 44100
    // frames, which is 1.0 s.
    const std::int64_t wholeFrames = bytes / f->bytesPerFrame();
    return static_cast<double>(wholeFrames) / f->sampleRate;
}

std::int64_t AudioSystem::secondsToBytes(ChannelId id, double seconds) {
    const auto f = format(id);
    if (!f) {
        return -1;
    }
    // Rounds to the nearest frame. Example: 0.5 s at 44100 Hz is 22050 frames, which is 88200
    // bytes at 4 bytes a frame.
    return static_cast<std::int64_t>(std::llround(seconds * f->sampleRate)) * f->bytesPerFrame();
}

bool AudioSystem::setAttributes(ChannelId id, int frequency, int volume, int pan) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        return fail(ErrorCode::BadHandle);
    }
    // A kKeep value leaves that attribute untouched. The frequency may also be 0, or anything from
    // 100 to 192000 Hz.
    if ((volume != kKeepVolume && (volume < 0 || volume > 100)) ||
        (pan != kKeepPan && (pan < -100 || pan > 100)) ||
        (frequency != kKeepFrequency && frequency != 0 &&
         (frequency < 100 || frequency > 192000))) {
        return fail(ErrorCode::Parameter);
    }
    const std::uint64_t clock = engine_->mixer.clock();
    const std::uint64_t now = entry->channel->channelTimeAt(clock, clock);
    // Example: at 48000 Hz, the 5 ms glide is 240 frames.
    const auto ramp = static_cast<std::uint32_t>(engine_->settings.sampleRate * kDeclickMs / 1000);
    if (frequency != kKeepFrequency) {
        // Playback at another rate than the stream's own is not offered; the value is kept and
        // reported, 0 meaning the stream's own rate.
        entry->attributes.frequency =
            frequency == 0 ? entry->channel->format().sampleRate : frequency;
    }
    if (volume != kKeepVolume) {
        entry->attributes.volume = volume;
        entry->channel->queueGain(GainEvent{now, engine_->gainOf(volume), ramp, false});
    }
    if (pan != kKeepPan) {
        entry->attributes.pan = pan;
        // Pan from -100 to 100 becomes -1.0 to 1.0, and the event is marked as a pan event, not a
        // volume event.
        entry->channel->queueGain(GainEvent{now, static_cast<float>(pan) / 100.0f, ramp, true});
    }
    return succeed();
}

std::optional<Attributes> AudioSystem::attributes(ChannelId id) {
    return query(id, std::nullopt,
                 [&](ChannelEntry& entry) { return std::optional<Attributes>(entry.attributes); });
}

bool AudioSystem::rampVolume(ChannelId id, int volume, std::uint64_t atFrame,
                             std::uint32_t rampFrames) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        return fail(ErrorCode::BadHandle);
    }
    if (volume < 0 || volume > 100) {
        return fail(ErrorCode::Parameter);
    }
    // The reported volume changes at once, even when the ramp starts later. The mixer frame is
    // turned into the channel's own time before it is queued.
    entry->attributes.volume = volume;
    const std::uint64_t at = entry->channel->channelTimeAt(atFrame, engine_->mixer.clock());
    entry->channel->queueGain(GainEvent{at, engine_->gainOf(volume), rampFrames, false});
    return succeed();
}

bool AudioSystem::stopAt(ChannelId id, std::uint64_t frame) {
    return command(id, [&](ChannelEntry& entry) {
        entry.channel->stopAt(frame);
        return ErrorCode::Ok;
    });
}

bool AudioSystem::cancelStop(ChannelId id) {
    return command(id, [&](ChannelEntry& entry) {
        entry.channel->cancelStop();
        return ErrorCode::Ok;
    });
}

bool AudioSystem::cancelRamps(ChannelId id, int volume) {
    if (volume < 0 || volume > 100) {
        return fail(ErrorCode::Parameter);
    }
    // Queued gain changes are dropped and `volume` is recorded as the channel's volume; no new
    // gain is queued here.
    return command(id, [&](ChannelEntry& entry) {
        entry.channel->cancelQueuedGains();
        entry.attributes.volume = volume;
        return ErrorCode::Ok;
    });
}

bool AudioSystem::setTrim(ChannelId id, float gain) {
    // The trim must be a finite, non-negative gain; NaN and infinity are refused.
    if (!std::isfinite(gain) || gain < 0) {
        return fail(ErrorCode::Parameter);
    }
    return command(id, [&](ChannelEntry& entry) {
        entry.channel->setTrim(gain);
        return ErrorCode::Ok;
    });
}

std::int64_t AudioSystem::mixedPosition(ChannelId id) {
    return query(id, -1, [&](ChannelEntry& entry) {
        return entry.channel->mixedFrames() * entry.channel->format().bytesPerFrame();
    });
}

std::int32_t AudioSystem::level(ChannelId id) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    // Decode-only channels are never mixed, so they have no level to report.
    if (entry == nullptr || entry->decodeOnly) {
        fail(entry == nullptr ? ErrorCode::BadHandle : ErrorCode::NotPlayable);
        return -1;
    }
    succeed();
    if (entry->channel->state() != ChannelState::Playing) {
        return 0;
    }
    // 20 ms at the highest device rate; the channel's history holds twice that.
    std::array<StereoFrame, kMaxLevelFrames> frames{};
    const std::size_t window = std::min<std::size_t>(
        frames.size(), static_cast<std::size_t>(engine_->settings.sampleRate / 50));
    std::span<StereoFrame> last(frames.data(), window);
    while (!entry->channel->history(last)) {
    }
    float left = 0, right = 0;
    for (const auto& f : last) {
        left = std::max(left, std::fabs(f.left));
        right = std::max(right, std::fabs(f.right));
    }
    auto scale = [](float peak) {
        return static_cast<std::int32_t>(std::min(128.0f, std::round(peak * 128.0f)));
    };
    // The left peak goes in the low 16 bits and the right peak in the high 16, each from 0 to 128.
    // Example: peaks of 0.5 and 1.0 give 64 | (128 << 16).
    return scale(left) | (scale(right) << 16);
}

bool AudioSystem::fft1024(ChannelId id, std::span<float, 512> out) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr || entry->decodeOnly) {
        return fail(entry == nullptr ? ErrorCode::BadHandle : ErrorCode::NotPlayable);
    }
    std::array<StereoFrame, Fft1024::kSize> frames{};
    while (!entry->channel->history(frames)) {
    }
    engine_->fft.magnitudes(frames, out);
    return succeed();
}

std::int64_t AudioSystem::readDecoded(ChannelId id, std::span<std::byte> out) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        fail(ErrorCode::BadHandle);
        return -1;
    }
    if (!entry->decodeOnly) {
        fail(ErrorCode::NotAvailable);
        return -1;
    }
    const auto bpf = static_cast<std::size_t>(entry->channel->format().bytesPerFrame());
    // The buffer is used in whole frames only, and the return value counts bytes.
    const std::size_t frames = entry->channel->readDirect(out.data(), out.size() / bpf);
    succeed();
    return static_cast<std::int64_t>(frames * bpf);
}

EffectId AudioSystem::addEffect(ChannelId id, EffectType type) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        fail(ErrorCode::BadHandle);
        return 0;
    }
    if (entry->decodeOnly) {
        fail(ErrorCode::NotPlayable);
        return 0;
    }
    // A channel holds at most EffectChain::kMaxEffects effects; the limit is reported as
    // NoMoreChannels.
    if (entry->effects.size() >= EffectChain::kMaxEffects) {
        fail(ErrorCode::NoMoreChannels);
        return 0;
    }
    // Effect ids come from a single counter, so each one is unique across all channels.
    const EffectId effectId = engine_->nextEffectId++;
    entry->effects.push_back(
        std::make_unique<EffectSlot>(createEffect(type, engine_->settings.sampleRate), effectId));
    engine_->rebuildChain(*entry);
    succeed();
    return effectId;
}

bool AudioSystem::removeEffect(ChannelId id, EffectId effect) {
    std::lock_guard guard(engine_->lock);
    ChannelEntry* entry = engine_->find(id);
    if (entry == nullptr) {
        return fail(ErrorCode::BadHandle);
    }
    auto it = std::find_if(entry->effects.begin(), entry->effects.end(),
                           [&](const auto& slot) { return slot->id() == effect; });
    if (it == entry->effects.end()) {
        return fail(ErrorCode::BadHandle);
    }
    // The effect is held here until the method returns, so it is not destroyed while the old chain
    // may still be running it.
    std::unique_ptr<EffectSlot> removed = std::move(*it);
    entry->effects.erase(it);
    engine_->rebuildChain(*entry);  // the audio thread has let go of `removed` after this
    return succeed();
}

bool AudioSystem::setEffectParameters(EffectId effect, const EffectRecord& record) {
    std::lock_guard guard(engine_->lock);
    EffectSlot* slot = engine_->findEffect(effect);
    if (slot == nullptr) {
        return fail(ErrorCode::BadHandle);
    }
    // The record must be of the slot's own effect type.
    if (typeOf(record) != slot->type()) {
        return fail(ErrorCode::EffectType);
    }
    slot->publish(record);
    return succeed();
}

std::optional<EffectRecord> AudioSystem::effectParameters(EffectId effect) {
    std::lock_guard guard(engine_->lock);
    EffectSlot* slot = engine_->findEffect(effect);
    if (slot == nullptr) {
        fail(ErrorCode::BadHandle);
        return std::nullopt;
    }
    succeed();
    return slot->parameters();
}

void AudioSystem::setAirTap(AirTap* tap) {
    engine_->mixer.setTap(tap);
    engine_->mixer.waitUntilReleased();
}

bool AudioSystem::render(float* out, std::size_t frames) {
    std::lock_guard guard(engine_->lock);
    if (!engine_->initialised) {
        return fail(ErrorCode::NotInitialised);
    }
    if (engine_->settings.backend != Backend::Offline) {
        return fail(ErrorCode::NotAvailable);
    }
    std::size_t done = 0;
    while (done < frames) {
        // The output is interleaved stereo, two floats a frame. Each playing channel is filled for
        // the block before the mixer mixes it.
        const std::size_t n = std::min(Mixer::kMaxBlock, frames - done);
        for (auto& entry : engine_->channels) {
            if (entry.channel && !entry.decodeOnly &&
                entry.channel->state() == ChannelState::Playing) {
                entry.channel->fillFor(n);
            }
        }
        engine_->mixer.mix(out + done * 2, n);
        done += n;
    }
    return succeed();
}

bool AudioSystem::recordInit(int device) {
    std::lock_guard guard(engine_->lock);
    if (!engine_->initialised) {
        return fail(ErrorCode::NotInitialised);
    }
    // Only input device 0 is accepted. The recorder is made once; it uses PortAudio only when the
    // output does, and it starts from the remembered input id.
    if (device != 0) {
        return fail(ErrorCode::NoInput);
    }
    if (!engine_->recorder) {
        engine_->recorder = std::make_unique<Recorder>(
            engine_->settings.backend == Backend::PortAudio, engine_->choice.inputId);
    }
    return succeed();
}

std::vector<InputInfo> AudioSystem::recordInputs() {
    std::lock_guard guard(engine_->lock);
    if (!engine_->recorder) {
        fail(ErrorCode::NotInitialised);
        return {};
    }
    succeed();
    return engine_->recorder->inputs();
}

std::string AudioSystem::recordDeviceId() {
    std::lock_guard guard(engine_->lock);
    if (!engine_->recorder) {
        fail(ErrorCode::NotInitialised);
        return {};
    }
    succeed();
    return engine_->recorder->deviceId();
}

bool AudioSystem::switchRecordDevice(const std::string& id) {
    std::lock_guard guard(engine_->lock);
    if (!engine_->initialised) {
        return fail(ErrorCode::NotInitialised);
    }
    // The id is remembered even without a recorder, so recordInit() uses it when it makes one.
    engine_->choice.inputId = id;
    if (!engine_->recorder) {
        return succeed();
    }
    return engine_->recorder->switchDevice(id) ? succeed() : fail(ErrorCode::NoInput);
}

bool AudioSystem::setInputEnabled(int input, bool enabled) {
    std::lock_guard guard(engine_->lock);
    if (!engine_->recorder) {
        return fail(ErrorCode::NotInitialised);
    }
    return engine_->recorder->setInputEnabled(input, enabled) ? succeed()
                                                              : fail(ErrorCode::NoInput);
}

std::int32_t AudioSystem::recordInputSetting(int input) {
    std::lock_guard guard(engine_->lock);
    if (!engine_->recorder) {
        fail(ErrorCode::NotInitialised);
        return -1;
    }
    const auto inputs = engine_->recorder->inputs();
    if (input < 0 || static_cast<std::size_t>(input) >= inputs.size()) {
        fail(ErrorCode::NoInput);
        return -1;
    }
    const InputInfo& info = inputs[static_cast<std::size_t>(input)];
    succeed();
    // The input type goes in the top byte, bit 16 is set when the input is disabled, and the
    // volume, from 0 to 100, sits in the low bits. Example: type 2, enabled, volume 75 gives
    // 0x0200004B.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(info.type) << 24) |
           (info.enabled ? 0 : 0x10000) | std::clamp(info.volume, 0, 100);
}

bool AudioSystem::recordStart(int rate) {
    std::lock_guard guard(engine_->lock);
    if (!engine_->recorder) {
        return fail(ErrorCode::NotInitialised);
    }
    return engine_->recorder->start(rate) ? succeed() : fail(ErrorCode::NoInput);
}

// The reader side of recording takes no lock: the line input's stream procedure calls it on the
// audio thread. The recorder lives until free() or the system's end.
std::int64_t AudioSystem::recordAvailable() {
    Recorder* recorder = engine_->recorder.get();
    if (recorder == nullptr || !recorder->capturing()) {
        return -1;
    }
    // Samples are 16-bit, so the byte count is twice the sample count.
    return static_cast<std::int64_t>(recorder->availableSamples() * 2);
}

std::int64_t AudioSystem::recordRead(std::span<std::byte> out) {
    Recorder* recorder = engine_->recorder.get();
    if (recorder == nullptr || !recorder->capturing()) {
        return -1;
    }
    auto* samples = reinterpret_cast<std::int16_t*>(out.data());
    // The buffer holds out.size() / 2 samples, and the return value counts bytes.
    return static_cast<std::int64_t>(recorder->read(samples, out.size() / 2) * 2);
}

void AudioSystem::recordFree() {
    std::lock_guard guard(engine_->lock);
    if (engine_->recorder) {
        // The recorder is stopped but kept, so the reader side without a lock never finds it
        // deleted before free().
        engine_->recorder->stop();
    }
    succeed();
}

bool AudioSystem::recordFeed(std::span<const std::int16_t> samples) {
    std::lock_guard guard(engine_->lock);
    // Samples are fed in by hand only when the output is not on PortAudio.
    if (!engine_->recorder || engine_->settings.backend == Backend::PortAudio) {
        return fail(ErrorCode::NotAvailable);
    }
    engine_->recorder->feed(samples);
    return succeed();
}

}  // namespace noctiva::audio
