#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_types.hpp"
#include "audio/effect_records.hpp"
#include "audio/errors.hpp"
#include "audio/thread_priority.hpp"

namespace noctiva::audio {

struct Engine;
struct ChannelEntry;
class AirTap;
class OutputBackend;

// The audio library: one output device, any number of channels mixed on it, their effects,
// levels and spectra, and line-input recording.
//
// Threads: every call may come from any control thread (the UI thread, the fade timer); calls are
// serialised by a control lock that the audio thread never takes. The audio thread (the device
// callback) mixes the channels; decoder threads keep each playing file stream's decode-ahead
// buffer full. In offline mode there are no threads: render() decodes and mixes synchronously.
//
// Every call sets lastError() for its own thread: ErrorCode::Ok after success.
class AudioSystem {
  public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Device.
    bool init(const DeviceSettings& settings, const DeviceChoice& choice = {});
    bool isInitialised() const;
    // Stops the output; channels keep their state and resume when start() runs.
    bool stop();
    bool start();
    // Frees every channel and the device.
    void free();
    // The error of the calling thread's last call (like errno): a call made on another thread
    // (a fade step, the end watch) never changes what this thread reads.
    ErrorCode lastError() const;
    int sampleRate() const;
    static std::vector<DeviceInfo> outputDevices();
    // Moves the output to the device with this id (DeviceInfo::id, "" the system default) while
    // everything plays on: the output fades out over `fadeMs`, the device changes, and it fades
    // in again; channels, their positions and the sample clock carry on. When the new device
    // does not open, the old one plays on and the call fails; when neither runs, the system
    // default (or, failing that, no sound) takes over and the call fails. Control thread.
    bool switchOutput(const std::string& id, int fadeMs);
    // The id of the output device in use ("" the system default).
    std::string outputDeviceId() const;
    // True when nothing can be heard: no device, the null or the offline backend.
    bool outputIsSilent() const;

    // Decode-ahead buffer of file streams, clamped to 150..5000 ms; applies to streams opened
    // afterwards.
    void setBufferLengthMs(int ms);
    int bufferLengthMs() const;
    void setVolumeCurve(VolumeCurve curve);
    VolumeCurve volumeCurve() const;
    // Master volume 0..100 of the whole output (applied in the mix, ramped).
    bool setMasterVolume(int volume);
    int masterVolume() const;
    // Hands every mixed frame, after the master volume, to `tap` as well (the stream and the air
    // logger read it on their own threads); null detaches it, and once the call returns the
    // audio thread no longer touches the old tap. Control thread.
    void setAirTap(AirTap* tap);
    // Time spent mixing over real time, in percent, averaged over the last second.
    float cpuLoad() const;

    // The sample clock: frames the mixer has produced since init. A frame of this clock is heard
    // outputLatencyFrames() later.
    std::uint64_t sampleClock() const;
    int outputLatencyFrames() const;
    // How the thread that mixes for the device is scheduled (real time where the system permits
    // it); none before it has mixed, and none offline.
    std::optional<ThreadPriority> outputThreadPriority() const;

    // Streams. Each returns a channel handle, 0 on failure.
    ChannelId openFile(const std::string& path, StreamFlags flags);
    // The same, with the open's own error in `error`.
    ChannelId openFile(const std::string& path, StreamFlags flags, ErrorCode& error);
    // Track `track` (1-based) of a CD device or of a CUE sheet image.
    ChannelId openCdTrack(const std::string& device, int track, StreamFlags flags);
    ChannelId openCdTrack(const std::string& device, int track, StreamFlags flags,
                          ErrorCode& error);
    ChannelId openUserStream(int sampleRate, int channels, UserStreamProc proc);
    bool freeChannel(ChannelId channel);

    // Channel control.
    bool play(ChannelId channel, bool restart = false);
    // Starts the channel at frame `frame` of the sample clock (at once if that has passed).
    bool playAt(ChannelId channel, std::uint64_t frame);
    bool pause(ChannelId channel);
    bool resume(ChannelId channel);
    bool stopChannel(ChannelId channel);
    // Stopped also after the stream has played to its end.
    ChannelState state(ChannelId channel);
    // The sample-clock frame at which the channel started (or will start), if it has one.
    std::optional<std::uint64_t> startFrame(ChannelId channel);
    // The sample-clock frame at which the channel's last frame was mixed, once it has ended.
    std::optional<std::uint64_t> endFrame(ChannelId channel);
    // Ok while the stream plays and after its real end; the error that ended it early when its
    // file failed part-way through (for example ErrorCode::FileRead).
    ErrorCode streamError(ChannelId channel);
    std::optional<StreamFormat> format(ChannelId channel);

    // Positions and lengths in bytes of the stream's decoded format; -1 on error. The position is
    // what is heard (the output latency taken off). The length is an estimate until the decoder
    // reaches the end; from then on it is exact.
    std::int64_t length(ChannelId channel);
    // Whether length() is where the stream ends: known from the file before decoding (a counted
    // MP3, an Ogg Vorbis file or a CD track), or found by decoding to the end. False on error.
    bool lengthIsExact(ChannelId channel);
    std::int64_t position(ChannelId channel);
    // The position that is heard at frame `frame` of the sample clock, earlier or later than
    // now, if the channel plays without a pause or seek in between (bytes; -1 on error).
    std::int64_t positionAt(ChannelId channel, std::uint64_t frame);
    // The sample-clock frame at which the stream's byte `bytes` is mixed (or was), on the same
    // terms.
    std::optional<std::uint64_t> frameOfPosition(ChannelId channel, std::int64_t bytes);
    bool setPosition(ChannelId channel, std::int64_t bytes);
    double bytesToSeconds(ChannelId channel, std::int64_t bytes);
    std::int64_t secondsToBytes(ChannelId channel, double seconds);

    // Attributes; kKeepFrequency, kKeepVolume and kKeepPan leave one unchanged. Volume and pan
    // changes are ramped over a few milliseconds.
    bool setAttributes(ChannelId channel, int frequency, int volume, int pan);
    std::optional<Attributes> attributes(ChannelId channel);
    // Moves the volume to `volume` linearly over `rampFrames`, starting at frame `atFrame` of the
    // sample clock (at once if that has passed). The start is kept in the channel's own playback
    // time: a pause in between holds the change back. Changes take effect in the order made.
    bool rampVolume(ChannelId channel, int volume, std::uint64_t atFrame, std::uint32_t rampFrames);
    // A fixed gain (linear, >= 0) applied to the stream before its effects, for the track's
    // loudness correction. Set it before the channel starts: it is fixed at the first frame
    // mixed and later changes are ignored.
    bool setTrim(ChannelId channel, float gain);
    // Ends the channel at frame `frame` of the sample clock (fading over its last 2 ms).
    bool stopAt(ChannelId channel, std::uint64_t frame);
    // Takes back, before it is reached, the end set by stopAt().
    bool cancelStop(ChannelId channel);
    // Drops the volume changes queued by rampVolume() that have not begun; the channel's volume
    // attribute becomes `volume` again.
    bool cancelRamps(ChannelId channel, int volume);
    // Bytes of the stream mixed so far: the position plus what is still on its way to the
    // speaker. Transitions are placed on the sample clock from it.
    std::int64_t mixedPosition(ChannelId channel);

    // Peak of the channel's output over its last 20 ms: left in the low 16 bits, right in the
    // high 16 bits, each 0..128; -1 on error.
    std::int32_t level(ChannelId channel);
    // Hann-windowed 1024-sample FFT of the channel's latest output (left and right averaged):
    // 512 magnitudes, a full-scale sine at a bin centre reading 1.0.
    bool fft1024(ChannelId channel, std::span<float, 512> out);

    // Decode-only streams: decodes up to out.size() bytes in the stream's format; returns the
    // bytes written, 0 at the end, -1 on error.
    std::int64_t readDecoded(ChannelId channel, std::span<std::byte> out);

    // Effects, applied in installation order in the channel's path.
    EffectId addEffect(ChannelId channel, EffectType type);
    bool removeEffect(ChannelId channel, EffectId effect);
    bool setEffectParameters(EffectId effect, const EffectRecord& record);
    std::optional<EffectRecord> effectParameters(EffectId effect);

    // Offline backend: mixes `frames` interleaved stereo float frames into `out`.
    bool render(float* out, std::size_t frames);

    // Recording (line input): device 0 is the default input.
    bool recordInit(int device = 0);
    std::vector<InputInfo> recordInputs();
    // The capture device in use since recordStart(): the id that DeviceChoice::inputId named,
    // or "" when none was named or it is gone (then the usual input choice captures).
    std::string recordDeviceId();
    // Moves the capture to the device with this id ("" lets the enabled input choose); before
    // recordStart() it only chooses. The capture pauses for the change (the reader gets silence);
    // when the device will not open, the old one captures on and the call fails.
    bool switchRecordDevice(const std::string& id);
    bool setInputEnabled(int input, bool enabled);
    // One input's setting as a single value: its type (InputType) in the top byte, 0x10000 while
    // it is switched off, its volume 0..100 in the low 16 bits; -1 when there is no such input.
    std::int32_t recordInputSetting(int input);
    // Starts capturing stereo at `sampleRate`; afterwards recordAvailable() and recordRead()
    // take what was captured without ever blocking.
    bool recordStart(int sampleRate);
    // Bytes (16-bit stereo) ready to read; -1 when not recording.
    std::int64_t recordAvailable();
    // Copies up to out.size() captured bytes (16-bit stereo); returns the count, -1 on error.
    std::int64_t recordRead(std::span<std::byte> out);
    void recordFree();
    // Offline backend: the test feeds what the "line input" captures (16-bit stereo).
    bool recordFeed(std::span<const std::int16_t> frames);

  private:
    bool fail(ErrorCode code) const;
    std::unique_ptr<OutputBackend> fallbackOutputLocked(int rate, int latencyMs);
    bool succeed() const;
    // Runs `read` on a channel's entry under the control lock; onBadHandle for a stale handle.
    template <typename Fallback, typename Read>
    auto query(ChannelId id, Fallback onBadHandle, Read&& read)
        -> decltype(read(std::declval<ChannelEntry&>()));
    // Opens a stream from the source `make` builds (make(error) returns null on failure).
    template <typename Make>
    ChannelId openSource(StreamFlags flags, Make&& make);
    // Runs `act` (which returns an error code) on a channel's entry under the control lock.
    template <typename Act>
    bool command(ChannelId id, Act&& act);

    std::unique_ptr<Engine> engine_;
};

}  // namespace noctiva::audio
