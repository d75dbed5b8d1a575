/*
 * Keeps the control side's channel table. A handle packs a slot index with a generation count, so
 * a handle to a freed and reused slot no longer resolves. Channels and effect chains are handed to
 * the mixer, and the mixer is waited on before anything it may still read is destroyed. Volume
 * steps map to gain on a linear or decibel curve.
 */
#include "audio/engine.hpp"

#include <algorithm>
#include <cmath>

namespace noctiva::audio {

namespace {
constexpr std::uint32_t kIndexBits = 8;
}

ChannelEntry* Engine::find(ChannelId id) {
    // The low 8 bits hold index + 1 and the rest hold the generation, so id 773 (3 << 8 | 5) is
    // slot 4, generation 3. A zero low byte makes the index wrap to a huge value, which fails the
    // range test.
    const std::uint32_t index = (id & ((1u << kIndexBits) - 1)) - 1;
    if (id == 0 || index >= channels.size()) {
        return nullptr;
    }
    ChannelEntry& entry = channels[index];
    if (!entry.channel || entry.generation != (id >> kIndexBits)) {
        return nullptr;
    }
    return &entry;
}

ChannelId Engine::add(std::unique_ptr<Channel> channel, bool decodeOnly, ErrorCode& error) {
    for (std::size_t i = 0; i < channels.size(); ++i) {
        ChannelEntry& entry = channels[i];
        if (entry.channel) {
            continue;
        }
        // The generation is kept to 24 bits so it fits above the index byte, and it skips 0 after
        // wrapping, so a returned handle is never 0.
        entry.generation = (entry.generation + 1) & 0xFFFFFFu;
        if (entry.generation == 0) {
            entry.generation = 1;
        }
        entry.decodeOnly = decodeOnly;
        entry.attributes = Attributes{channel->format().sampleRate, 100, 0};
        entry.channel = std::move(channel);
        if (!decodeOnly) {
            mixer.publish(i, entry.channel.get());
        }
        error = ErrorCode::Ok;
        return (entry.generation << kIndexBits) | static_cast<std::uint32_t>(i + 1);
    }
    error = ErrorCode::NoMoreChannels;
    return 0;
}

void Engine::release(ChannelEntry& entry, std::size_t index) {
    mixer.publish(index, nullptr);
    // The audio thread may still be mixing this channel, so it is destroyed only after the mixer
    // lets go of it.
    mixer.waitUntilReleased();
    entry.channel.reset();
    entry.chain.reset();
    entry.effects.clear();
}

void Engine::rebuildChain(ChannelEntry& entry) {
    auto chain = std::make_unique<EffectChain>();
    for (const auto& slot : entry.effects) {
        if (chain->count < EffectChain::kMaxEffects) {
            chain->slots[chain->count++] = slot.get();
        }
    }
    entry.channel->setChain(chain.get());
    // The old chain is freed by the move below only once the mixer has stopped reading it; slots
    // beyond kMaxEffects are left out of the chain.
    mixer.waitUntilReleased();
    entry.chain = std::move(chain);
}

EffectSlot* Engine::findEffect(EffectId id, ChannelEntry** owner) {
    if (id == 0) {
        return nullptr;
    }
    for (auto& entry : channels) {
        if (!entry.channel) {
            continue;
        }
        for (auto& slot : entry.effects) {
            if (slot->id() == id) {
                if (owner != nullptr) {
                    *owner = &entry;
                }
                return slot.get();
            }
        }
    }
    return nullptr;
}

float Engine::gainOf(int volume) const {
    if (volume <= 0) {
        return 0.0f;
    }
    volume = std::min(volume, 100);
    if (curve == VolumeCurve::Linear) {
        return static_cast<float>(volume) / 100.0f;
    }
    // 0.6 dB per step below 100: volume 50 gives 10^(-1.5), about 0.032, and volume 1 gives -59.4
    // dB.
    return static_cast<float>(std::pow(10.0, (volume - 100) * 0.6 / 20.0));
}

ChannelOptions Engine::channelOptions() const {
    ChannelOptions options;
    options.deviceRate = settings.sampleRate;
    options.aheadFrames =
        static_cast<std::size_t>(bufferMs) * static_cast<std::size_t>(settings.sampleRate) / 1000;
    options.threaded = settings.backend != Backend::Offline;
    return options;
}

}  // namespace noctiva::audio
