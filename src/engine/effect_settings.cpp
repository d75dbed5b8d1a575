/*
 * Carries the program-wide effect settings to the two decks, writing the setting first and then
 * calling the current deck before the other, so both play the same sound. The four additional
 * effects go through one generic routine driven by member pointers to the engine's store,
 * installed, enable, disable and update methods. The equaliser gains are always stored but reach
 * the decks only while the switch is down, and Reset zeroes the stored bands before flattening
 * both decks.
 */
#include "engine/effect_settings.hpp"

#include <algorithm>
#include <cstdlib>

namespace noctiva::engine {

namespace {

// One additional effect's steps over both decks, in the order that keeps them in step.
template <typename Record>
void applyOne(bool on, const Record& record, TAudioEngine& current, TAudioEngine& other,
              void (TAudioEngine::*store)(const Record&), bool (TAudioEngine::*installed)() const,
              bool (TAudioEngine::*enable)(), void (TAudioEngine::*disable)(),
              void (TAudioEngine::*update)()) {
    (current.*store)(record);
    (other.*store)(record);
    // Installation is attempted only where the effect is on and not yet present, so a deck that
    // refused before is tried again on the next call.
    if (!(current.*installed)() && on) {
        (current.*enable)();
    }
    if (!on) {
        (current.*disable)();
        (other.*disable)();
    }
    if (!(other.*installed)() && on) {
        (other.*enable)();
    }
    (current.*update)();
    (other.*update)();
}

}  // namespace

void ApplyAdditionalEffects(const EffectSettings& s, TAudioEngine& current, TAudioEngine& other) {
    using E = TAudioEngine;
    applyOne(s.ReverbOn, s.ReverbSettings, current, other, &E::SetStoredReverb, &E::ReverbInstalled,
             &E::EnableReverb, &E::DisableReverb, &E::UpdateReverb);
    applyOne(s.FlangerOn, s.FlangerSettings, current, other, &E::SetStoredFlanger,
             &E::FlangerInstalled, &E::EnableFlanger, &E::DisableFlanger, &E::UpdateFlanger);
    applyOne(s.EchoOn, s.EchoSettings, current, other, &E::SetStoredEcho, &E::EchoInstalled,
             &E::EnableEcho, &E::DisableEcho, &E::UpdateEcho);
    applyOne(s.GargleOn, s.GargleSettings, current, other, &E::SetStoredGargle, &E::GargleInstalled,
             &E::EnableGargle, &E::DisableGargle, &E::UpdateGargle);
}

void SetEqualizerBand(EffectSettings& settings, int band, std::int32_t gain, TAudioEngine& current,
                      TAudioEngine& other) {
    // Indices outside 0..9 are ignored, so a stray band never writes past the ten gains.
    if (band < 0 || band >= 10) {
        return;
    }
    // Stored even while the switch is up; e.g. 14 becomes 10 and -12 becomes -10.
    settings.EqGains[static_cast<std::size_t>(band)] = std::clamp(gain, -10, 10);
    // With the switch up the decks stay flat; the stored gains reach them when SetEqualizerSwitch
    // puts it down.
    if (settings.EqualizerOn) {
        current.SetEqualizerGains(settings.EqGains);
        other.SetEqualizerGains(settings.EqGains);
    }
}

void SetEqualizerSwitch(EffectSettings& settings, bool down, TAudioEngine& current,
                        TAudioEngine& other) {
    settings.EqualizerOn = down;
    if (down) {
        current.SetEqualizerGains(settings.EqGains);
        other.SetEqualizerGains(settings.EqGains);
    } else {
        // EqGains are kept, so putting the switch down again restores the bands.
        current.FlattenEqualizer();
        other.FlattenEqualizer();
    }
}

void ResetEqualizer(EffectSettings& settings, TAudioEngine& current, TAudioEngine& other) {
    for (int band = 0; band < 10; ++band) {
        SetEqualizerBand(settings, band, 0, current, other);
    }
    // Needed when the switch is up: the loop then only zeroes the stored gains and never touches
    // the decks.
    current.FlattenEqualizer();
    other.FlattenEqualizer();
}

void SetCompressorGain(EffectSettings& settings, std::int32_t gain, TAudioEngine& current,
                       TAudioEngine& other) {
    // Clamped to -60..60 before the float conversion; the compressor's other fields go to both
    // decks unchanged.
    settings.CompressorSettings.fGain = static_cast<float>(std::clamp(gain, -60, 60));
    current.SetCompressor(settings.CompressorSettings);
    other.SetCompressor(settings.CompressorSettings);
}

std::string EqualizerBandLabel(std::int32_t gain) {
    if (gain > 0) {
        return "+" + std::to_string(gain);
    }
    if (gain < 0) {
        // Negative gains print as "-" plus the magnitude, e.g. -3 gives "-3".
        return "-" + std::to_string(std::abs(gain));
    }
    return "0";
}

}  // namespace noctiva::engine
