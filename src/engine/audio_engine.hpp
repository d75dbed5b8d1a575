#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_system.hpp"
#include "audio/effect_records.hpp"
#include "engine/audio_context.hpp"
#include "engine/deck_state.hpp"

namespace noctiva::engine {

// One deck: a stream of the audio library that opens a file by its type (MPEG audio, WAV, Ogg
// Vorbis, WMA, FLAC, a CD track or the line input), starts it, reports position, length and
// state in milliseconds and state codes, seeks, sets volume and pan, carries the effect chain,
// and notices by itself when its track has ended (CheckEnd).
//
// The fade timer thread calls SetVolume, GetState, GetFileName and Stop while the UI thread uses
// the same deck: every operation holds the deck's own lock, and the deck calls nothing that could
// wait for the caller's locks, so neither side can deadlock.
class TAudioEngine {
  public:
    static constexpr std::int32_t kLineInLength = 5999999;
    static constexpr int kEndMarginMs = 50;
    static constexpr int kExistenceCheckMs = 100;

    explicit TAudioEngine(AudioContext& context);
    ~TAudioEngine();
    TAudioEngine(const TAudioEngine&) = delete;
    TAudioEngine& operator=(const TAudioEngine&) = delete;

    void InitDevice(int device);
    void PlayFile(const std::string& name);
    // As PlayFile, the start placed at frame `startFrame` of the device's sample clock (at once
    // when it has passed), so a transition lands on its exact sample.
    void PlayFileAt(const std::string& name, std::uint64_t startFrame);
    // PlayFileAt on a spare deck for a transition placed ahead on the sample clock: the stream
    // sounds on its frame by itself, and a main deck takes it over later (TakeStream). False
    // when the file does not open or is the line input (the deck stays stopped).
    bool Arm(const std::string& name, std::uint64_t startFrame);
    bool IsArmed() const { return armed_; }
    // The deck's own end placed ahead: its stream is cut at `cutFrame` by itself and, when
    // `rampFrom` is not 0, fades out in `steps` equal steps of `stepMs` from that frame on (the
    // same ramp RampVolume would place step by step; those calls are then already done).
    void ArmEnd(std::uint64_t cutFrame, std::uint64_t rampFrom, int steps, int stepMs);
    // Takes back an armed end that has not been reached: the stream plays on, at full volume
    // unless `keepRamp` (a fade that has begun keeps its steps).
    void DisarmEnd(bool keepRamp = false);
    std::uint64_t ArmedCut() const { return armedCut_; }
    // Takes over the stream that `from` (a spare deck that armed it) holds, with its effects and
    // its armed end, as a PlayFileAt of it would: this deck plays it from then on, `from` is left
    // empty. This deck's own stream, if any, stops first.
    void TakeStream(TAudioEngine& from);
    // The operator's effect settings of `deck` (equaliser gains, compressor, the stored records
    // of the four additional effects and the pan), so a spare deck opens a stream as it would.
    void CopySettingsFrom(TAudioEngine& deck);
    bool HasStream();
    // Answers as of frame `frame` of the sample clock instead of now (0: now): position, the
    // frames measured back from the end, and the end watch, for a stream that has played without
    // a pause or seek since. A late tick replays the ticks it missed this way.
    void SetView(std::uint64_t frame) {
        std::lock_guard g(lock_);
        viewFrame_ = frame;
    }
    void Pause();
    void Resume();
    void Stop();
    std::int32_t GetPosition();
    std::int32_t GetLength();
    // False while the length is an estimate that decoding has already run past: the track is
    // longer than its header said and its end is not known yet, so no point measured back from
    // it can be placed. True for the line input and without a stream.
    bool LengthKnown();
    std::string GetFileName();
    std::int32_t GetPan();
    std::string GetFilter() const;
    void GetSpectrum(std::array<float, 513>& buffer);
    std::int32_t GetFileLength(const std::string& name);
    void SetPosition(std::int32_t ms);
    void SetMasterVolume(std::int32_t volume);
    std::int32_t GetMasterVolume();
    void SetVolume(std::int32_t volume);
    // Moves the volume linearly to `volume` over `rampMs`, starting at frame `atFrame` of the
    // sample clock (0: now). Fade steps use it so a ramp has no zipper noise.
    void RampVolume(std::int32_t volume, std::uint64_t atFrame, int rampMs);
    std::int32_t GetVolume();
    void SetPan(std::int32_t pan);
    std::int32_t GetState();
    void SetBufferLength(std::int32_t ms);
    // (right, left), each 0..128; (0, 0) when nothing plays.
    std::pair<std::int32_t, std::int32_t> GetLevels();

    // The end watch: "end" at length - 50 ms while playing. A playing track whose file fails
    // (disappears, becomes unreadable) ends too, with FailedWhilePlaying() and LastError() set;
    // a paused one whose file disappears stops.
    // Call it often (every tick); it asks the file system at most every 100 ms.
    // With a look-ahead, an end that falls within the next lookaheadMs is reported now and the
    // stream is cut exactly at its end frame (EndFrame), so the next track can start there.
    void CheckEnd(int lookaheadMs = 0);
    // The sample-clock frame at which the stream ended or will be cut (after "end").
    std::uint64_t EndFrame() const { return endFrame_; }
    // The fade's finish: the stream is cut at `frame` (now when 0) and the deck reports "end".
    void EndAt(std::uint64_t frame);
    // The sample-clock frame at which the deck's remaining time will be `ms`, counted on what is
    // mixed; now when that has passed; none without a playing file.
    std::optional<std::uint64_t> FrameAtRemaining(int ms);
    bool EndTimerEnabled() const { return endTimerEnabled_; }
    // Milliseconds until CheckEnd will report the end (-1 when not playing a file), so a caller
    // can time its next check exactly instead of polling.
    std::int32_t MsUntilEnd();

    // Deck end of the program's two main decks: stops and releases the device.
    void Destroy();
    // Deck end of a deck that is not one of the main two: the device keeps running.
    void ReleaseDeck();

    std::int32_t LastError() const { return lastError_; }
    // True once after a track ended because its file failed rather than at its real end
    // (LastError() says why), so the failure is reported once.
    bool TakeFailure();
    audio::ChannelId Channel() const { return channel_; }
    bool IsLineIn() const { return isLineIn_; }
    std::int32_t Device() const { return device_; }
    // Sample-clock frame at which the current stream started (0 when none).
    std::uint64_t StartFrame();

    // Effect chain (equaliser bands, compressor, and the four additional effects).
    static constexpr std::array<std::int32_t, 10> kEqBandCentres = {
        80, 170, 310, 600, 1000, 3000, 6000, 12000, 13000, 14700};
    void InstallEqualizer();
    void SetEqualizerGains(const std::array<std::int32_t, 10>& gains);
    void ReapplyEqualizer();
    void FlattenEqualizer();
    void InstallCompressor();
    void SetCompressor(const audio::CompressorRecord& record);
    void ReapplyCompressor();
    bool EnableReverb();
    void DisableReverb();
    void UpdateReverb();
    bool EnableFlanger();
    void DisableFlanger();
    void UpdateFlanger();
    bool EnableEcho();
    void DisableEcho();
    void UpdateEcho();
    bool EnableGargle();
    void DisableGargle();
    void UpdateGargle();
    void ForgetEffects();

    // The stored records that the Update operations apply.
    void SetStoredReverb(const audio::ReverbRecord& r) {
        std::lock_guard g(lock_);
        reverb_.record = r;
    }
    void SetStoredFlanger(const audio::FlangerRecord& r) {
        std::lock_guard g(lock_);
        flanger_.record = r;
    }
    void SetStoredEcho(const audio::EchoRecord& r) {
        std::lock_guard g(lock_);
        echo_.record = r;
    }
    void SetStoredGargle(const audio::GargleRecord& r) {
        std::lock_guard g(lock_);
        gargle_.record = r;
    }
    bool ReverbInstalled() const { return reverb_.installed; }
    bool FlangerInstalled() const { return flanger_.installed; }
    bool EchoInstalled() const { return echo_.installed; }
    bool GargleInstalled() const { return gargle_.installed; }
    std::array<std::int32_t, 10> StoredEqGains() const { return eqGains_; }
    audio::CompressorRecord StoredCompressor() const { return compressor_; }
    audio::EffectId EqualizerHandle(int band) const {
        return eqHandles_[static_cast<std::size_t>(band)];
    }
    audio::EffectId CompressorHandle() const { return compressorHandle_; }

  private:
    template <typename Record>
    struct AdditionalEffect {
        bool installed = false;
        Record record{};
        audio::EffectId handle = 0;
    };
    template <typename Record>
    bool enable(AdditionalEffect<Record>& effect, audio::EffectType type);
    template <typename Record>
    void disable(AdditionalEffect<Record>& effect);
    template <typename Record>
    void update(AdditionalEffect<Record>& effect);

    void stopLocked();
    // Ends the stream at `frame` (a short fade before it) and frees it once it has ended.
    void retireLocked(std::uint64_t frame);
    void freeRetired(bool all);
    bool fileExists() const;

    AudioContext& context_;
    audio::AudioSystem& audio_;
    std::recursive_mutex lock_;

    audio::ChannelId channel_ = 0;
    std::int32_t sampleRate_ = 44100;
    std::int64_t lengthBytes_ = 0;
    std::int64_t openedLengthBytes_ = 0;  // the length when the stream was opened
    bool endTimerEnabled_ = true;
    bool isLineIn_ = false;
    std::int32_t device_ = 1;
    std::int32_t state_ = kStateStop;
    std::int32_t lastError_ = 0;
    bool failedWhilePlaying_ = false;
    std::string fileName_;
    std::int32_t pan_ = 0;
    std::int64_t lastExistenceCheckMs_ = -1000000;
    std::uint64_t endFrame_ = 0;
    std::vector<audio::ChannelId> retiring_;
    std::uint64_t viewFrame_ = 0;
    // Armed ahead (see Arm and ArmEnd).
    bool armed_ = false;
    std::uint64_t armedCut_ = 0;
    std::uint64_t armedRampFrom_ = 0;
    std::uint64_t armedRampTo_ = 0;

    std::array<audio::EffectId, 10> eqHandles_{};
    std::array<std::int32_t, 10> eqGains_{};
    audio::EffectId compressorHandle_ = 0;
    audio::CompressorRecord compressor_{};
    AdditionalEffect<audio::ReverbRecord> reverb_;
    AdditionalEffect<audio::FlangerRecord> flanger_;
    AdditionalEffect<audio::EchoRecord> echo_;
    AdditionalEffect<audio::GargleRecord> gargle_;
};

}  // namespace noctiva::engine
