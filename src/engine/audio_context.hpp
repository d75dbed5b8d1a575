#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "audio/audio_system.hpp"
#include "base/clock.hpp"
#include "config/output_settings.hpp"
#include "engine/line_in.hpp"
#include "engine/loudness_gain.hpp"

namespace noctiva::engine {

struct AudioContextOptions {
    audio::Backend backend = audio::Backend::PortAudio;
    // The device buffer in ms; 0 (the player and the command line) takes the operator's
    // setting, OutputSettings::OutputBufferMs. Tests may fix their own.
    int outputLatencyMs = 0;
    // How long the line input waits for its first recorded data at start-up.
    int captureWaitMs = 1000;
};

// What every deck shares for the whole run: the audio library with its one device, the output
// settings, the line input, and the clock the decks' end watch runs on. Decks keep a reference;
// the context outlives them.
class AudioContext {
  public:
    AudioContext(const config::OutputSettings& settings, const AudioContextOptions& options,
                 const base::Clock& clock);
    ~AudioContext();
    AudioContext(const AudioContext&) = delete;
    AudioContext& operator=(const AudioContext&) = delete;

    audio::AudioSystem& Audio() { return audio_; }
    const config::OutputSettings& Settings() const { return settings_; }
    // The settings dialog applies "Lg", "Resolution" and "Priority" at once.
    void SetSettings(const config::OutputSettings& settings) { settings_ = settings; }
    const AudioContextOptions& Options() const { return options_; }
    const base::Clock& Clock() const { return clock_; }

    // The line input, created on first use.
    TWsLineIn& LineIn();
    bool HasLineIn() const { return static_cast<bool>(lineIn_); }

    // Loudness levelling: the setting in force and where measurements come from (none: every
    // track plays at unity gain). The source is owned by the caller and outlives the decks'
    // use of it. Decks read both when they open a track, so a change applies from the next one.
    void SetLevelling(const Levelling& levelling);
    Levelling GetLevelling() const;
    void SetLoudnessSource(LoudnessSource* source);
    // The gain (dB) a track opened now plays with: 0 while levelling is off or the track's
    // loudness is not known.
    double TrackGainDb(const std::string& path);

  private:
    audio::AudioSystem audio_;
    config::OutputSettings settings_;
    AudioContextOptions options_;
    const base::Clock& clock_;
    std::unique_ptr<TWsLineIn> lineIn_;
    // Levelling is set on the UI thread and read by decks on the fade timer's thread too.
    mutable std::mutex levellingLock_;
    Levelling levelling_;
    LoudnessSource* loudness_ = nullptr;
};

}  // namespace noctiva::engine
