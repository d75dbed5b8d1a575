#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "audio/effect_records.hpp"
#include "engine/audio_engine.hpp"

namespace noctiva::engine {

// The program-wide effect settings: one set for both decks, read and written by the profile and
// the presets, applied by the equaliser tab and the effects dialog.
struct EffectSettings {
    std::array<std::int32_t, 10> EqGains{};  // dB, band 0 (80 Hz) first, each -10..10
    bool EqualizerOn = true;                 // the equaliser switch (down at start)
    audio::CompressorRecord CompressorSettings{0.0f, 0.01f, 50.0f, -10.0f, 10.0f, 0.0f};
    bool ReverbOn = false;
    bool FlangerOn = false;
    bool EchoOn = false;
    bool GargleOn = false;
    audio::ReverbRecord ReverbSettings{};
    audio::FlangerRecord FlangerSettings{};
    audio::EchoRecord EchoSettings{};
    audio::GargleRecord GargleSettings{};
    std::string ReverbPreset;
    std::string FlangerPreset;
    std::string EchoPreset;
    std::string GarglePreset;
};

// Brings the four additional effects of both decks in line with the settings: reverb, flanger,
// echo and gargle in turn, each copied into both decks, installed where it is on and missing,
// removed from both where it is off, then updated. A deck that refused an installation (no
// stream) is tried again at the next call.
void ApplyAdditionalEffects(const EffectSettings& settings, TAudioEngine& current,
                            TAudioEngine& other);

// The equaliser tab's operations, on the current deck first, then the other.
// A band bar moved: the gains follow the bars (top end +10 dB) and reach the decks only while
// the switch is down.
void SetEqualizerBand(EffectSettings& settings, int band, std::int32_t gain, TAudioEngine& current,
                      TAudioEngine& other);
void SetEqualizerSwitch(EffectSettings& settings, bool down, TAudioEngine& current,
                        TAudioEngine& other);
// "Reset": all bands 0 and both decks flat, whatever the switch says.
void ResetEqualizer(EffectSettings& settings, TAudioEngine& current, TAudioEngine& other);
// The compressor's output gain bar (-60..60 dB).
void SetCompressorGain(EffectSettings& settings, std::int32_t gain, TAudioEngine& current,
                       TAudioEngine& other);

// The band label: "+5", "-3", "0".
std::string EqualizerBandLabel(std::int32_t gain);

}  // namespace noctiva::engine
