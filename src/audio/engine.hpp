#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/audio_types.hpp"
#include "audio/channel.hpp"
#include "audio/effect_slot.hpp"
#include "audio/fft.hpp"
#include "audio/mixer.hpp"
#include "audio/output_backend.hpp"
#include "audio/recorder.hpp"

namespace noctiva::audio {

// One entry of the channel table: the channel and what the control side keeps for it.
struct ChannelEntry {
    std::unique_ptr<Channel> channel;
    std::uint32_t generation = 0;
    bool decodeOnly = false;
    Attributes attributes;
    std::vector<std::unique_ptr<EffectSlot>> effects;
    std::unique_ptr<EffectChain> chain;
};

// The state behind AudioSystem. Every member is used under `lock`, except what the audio thread
// reaches through the mixer.
struct Engine {
    std::mutex lock;
    // Held for the whole of a device change, which gives up `lock` while it waits.
    std::mutex switchLock;
    DeviceSettings settings;
    DeviceChoice choice;
    bool initialised = false;
    int bufferMs = 500;
    VolumeCurve curve = VolumeCurve::Linear;
    int masterVolume = 100;
    Mixer mixer;
    std::unique_ptr<OutputBackend> output;
    std::array<ChannelEntry, Mixer::kMaxChannels> channels;
    EffectId nextEffectId = 1;
    Fft1024 fft;
    std::unique_ptr<Recorder> recorder;

    ChannelEntry* find(ChannelId id);
    // Places a channel in a free entry (published to the mixer unless decode-only).
    ChannelId add(std::unique_ptr<Channel> channel, bool decodeOnly, ErrorCode& error);
    void release(ChannelEntry& entry, std::size_t index);
    void rebuildChain(ChannelEntry& entry);
    EffectSlot* findEffect(EffectId id, ChannelEntry** owner = nullptr);
    float gainOf(int volume) const;
    int latencyFrames() const { return output ? output->latencyFrames() : 0; }
    ChannelOptions channelOptions() const;
};

}  // namespace noctiva::audio
