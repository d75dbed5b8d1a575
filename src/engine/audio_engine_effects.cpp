// The deck's effect chain: ten equaliser bands and the compressor installed on every stream it
// opens, and the four additional effects switched on and off by the effect settings.
#include "engine/audio_engine.hpp"

namespace noctiva::engine {

// Adds one parametric-equaliser effect per band to the current channel, each centred on its
// kEqBandCentres entry with bandwidth 24 and gain 0. A new stream therefore starts flat until
// ReapplyEqualizer puts the stored gains on it.
void TAudioEngine::InstallEqualizer() {
    std::lock_guard guard(lock_);
    for (std::size_t i = 0; i < eqHandles_.size(); ++i) {
        eqHandles_[i] = audio_.addEffect(channel_, audio::EffectType::ParamEq);
        audio_.setEffectParameters(
            eqHandles_[i],
            audio::ParamEqRecord{static_cast<float>(kEqBandCentres[i]), 24.0f, 0.0f});
    }
}

// The gains are stored before any band is touched, so they are kept even without a stream and
// ReapplyEqualizer can apply them to the next one. Each band's parameters are read back and only
// fGain changes, so centre and bandwidth stay as installed. Example: gains[2] = -6 sets the 310 Hz
// band to -6.
void TAudioEngine::SetEqualizerGains(const std::array<std::int32_t, 10>& gains) {
    std::lock_guard guard(lock_);
    eqGains_ = gains;
    for (std::size_t i = 0; i < eqHandles_.size(); ++i) {
        auto record = audio_.effectParameters(eqHandles_[i]);
        if (!record) {
            continue;  // no stream, or the band was refused: nothing to set
        }
        std::get<audio::ParamEqRecord>(*record).fGain = static_cast<float>(gains[i]);
        audio_.setEffectParameters(eqHandles_[i], *record);
    }
}

// SetEqualizerGains locks again inside this call; the recursive mutex allows that.
void TAudioEngine::ReapplyEqualizer() {
    SetEqualizerGains(StoredEqGains());
}

// This also overwrites the stored gains with zeros, so a later ReapplyEqualizer stays flat.
void TAudioEngine::FlattenEqualizer() {
    SetEqualizerGains({});
}

// Only adds the effect; its parameters stay the library's until SetCompressor or ReapplyCompressor
// runs.
void TAudioEngine::InstallCompressor() {
    std::lock_guard guard(lock_);
    compressorHandle_ = audio_.addEffect(channel_, audio::EffectType::Compressor);
}

// The record is stored even when the effect's parameters cannot be read, so ReapplyCompressor can
// apply it later.
void TAudioEngine::SetCompressor(const audio::CompressorRecord& record) {
    std::lock_guard guard(lock_);
    compressor_ = record;
    auto current = audio_.effectParameters(compressorHandle_);
    if (!current) {
        return;
    }
    // Attack, release, ratio and pre-delay stay what the effect has; gain and threshold follow.
    auto& applied = std::get<audio::CompressorRecord>(*current);
    applied.fGain = record.fGain;
    applied.fThreshold = record.fThreshold;
    audio_.setEffectParameters(compressorHandle_, *current);
}

void TAudioEngine::ReapplyCompressor() {
    SetCompressor(StoredCompressor());
}

// A handle of 0 means the library added nothing; `installed` follows that, and the caller gets the
// same answer.
template <typename Record>
bool TAudioEngine::enable(AdditionalEffect<Record>& effect, audio::EffectType type) {
    std::lock_guard guard(lock_);
    effect.handle = audio_.addEffect(channel_, type);
    effect.installed = effect.handle != 0;
    return effect.installed;
}

// Removes the effect only while it is marked installed, so a second call does nothing.
template <typename Record>
void TAudioEngine::disable(AdditionalEffect<Record>& effect) {
    std::lock_guard guard(lock_);
    if (effect.installed) {
        audio_.removeEffect(channel_, effect.handle);
        effect.installed = false;
    }
}

// Applies the stored record only while installed. Otherwise the record waits in `effect.record`
// for the next enable and update.
template <typename Record>
void TAudioEngine::update(AdditionalEffect<Record>& effect) {
    std::lock_guard guard(lock_);
    if (effect.installed) {
        audio_.setEffectParameters(effect.handle, effect.record);
    }
}

bool TAudioEngine::EnableReverb() {
    return enable(reverb_, audio::EffectType::Reverb);
}
void TAudioEngine::DisableReverb() {
    disable(reverb_);
}
void TAudioEngine::UpdateReverb() {
    update(reverb_);
}
bool TAudioEngine::EnableFlanger() {
    return enable(flanger_, audio::EffectType::Flanger);
}
void TAudioEngine::DisableFlanger() {
    disable(flanger_);
}
void TAudioEngine::UpdateFlanger() {
    update(flanger_);
}
bool TAudioEngine::EnableEcho() {
    return enable(echo_, audio::EffectType::Echo);
}
void TAudioEngine::DisableEcho() {
    disable(echo_);
}
void TAudioEngine::UpdateEcho() {
    update(echo_);
}
bool TAudioEngine::EnableGargle() {
    return enable(gargle_, audio::EffectType::Gargle);
}
void TAudioEngine::DisableGargle() {
    disable(gargle_);
}
void TAudioEngine::UpdateGargle() {
    update(gargle_);
}

// Clears only the flags and calls nothing on the library. Disable and Update then do nothing until
// the effect is enabled again.
void TAudioEngine::ForgetEffects() {
    std::lock_guard guard(lock_);
    reverb_.installed = false;
    flanger_.installed = false;
    echo_.installed = false;
    gargle_.installed = false;
}

}  // namespace noctiva::engine
