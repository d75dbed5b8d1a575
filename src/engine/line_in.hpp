#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "audio/audio_system.hpp"

namespace noctiva::engine {

// What the line input's stream procedure reads on the audio thread.
struct LineInFeed {
    std::atomic<std::int32_t> available{0};
    std::atomic<bool> passThrough{false};
};

// The sound card's line input as a source: the recording runs from start-up and feeds a playback
// stream that plays muted for the whole run; a deck that opens "line.in" takes that stream and
// unmutes it, and stopping the deck mutes it again. The stream never ends.
class TWsLineIn {
  public:
    // waitMs: how long StartCapture waits for the first recorded data before it goes on with a
    // stream that plays silence until data arrives.
    TWsLineIn(audio::AudioSystem& audio, int waitMs);
    ~TWsLineIn();
    TWsLineIn(const TWsLineIn&) = delete;
    TWsLineIn& operator=(const TWsLineIn&) = delete;

    void StartCapture();
    void Activate() { inUse_ = 1; }
    void Deactivate();
    void SetPassThrough(bool on);
    // The recording input of line type, else 0.
    int FindLineInput();

    bool IsSetUp() const { return setUp_; }
    std::int32_t InUse() const { return inUse_; }
    audio::ChannelId Stream() const { return stream_; }
    std::int32_t InitialVolume() const { return initialVolume_; }
    // The low 16 bits of the line input's setting (its volume 0..100), read at StartCapture.
    std::int32_t InputSetting() const { return inputSetting_; }

    // Fills `frames` stereo frames: what was recorded, padded with silence; never waits.
    std::size_t LineInStreamProc(float* out, std::size_t frames) noexcept;

  private:
    audio::AudioSystem& audio_;
    int waitMs_;
    std::int32_t inUse_ = 0;
    bool passThrough_ = false;
    std::int32_t availableAtStart_ = 0;
    audio::ChannelId stream_ = 0;
    std::int32_t inputSetting_ = 0;
    std::int32_t initialVolume_ = 0;
    int lineInputIndex_ = 0;
    // Set when capture was set up. (A failed set-up is not retried: the stream then plays
    // silence, and nothing of the line input is shown to the operator.)
    bool setUp_ = false;
    LineInFeed feed_;
    std::array<std::int16_t, 8192> buffer_{};
};

}  // namespace noctiva::engine
