#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/audio_types.hpp"
#include "audio/effect.hpp"

namespace noctiva::audio {

// One installed effect and the mailbox through which its parameters reach the audio thread: the
// control side publishes a record under a sequence number, the audio thread takes it at the start
// of its next block. Neither side waits for the other.
class EffectSlot {
  public:
    EffectSlot(std::unique_ptr<Effect> effect, EffectId id);

    EffectId id() const { return id_; }
    EffectType type() const { return effect_->type(); }

    // Control side.
    void publish(const EffectRecord& record);
    const EffectRecord& parameters() const { return current_; }

    // Audio side: applies a newly published record, then processes.
    void process(float* stereo, std::size_t frames) noexcept;

  private:
    static constexpr std::size_t kWords = 8;
    std::unique_ptr<Effect> effect_;
    EffectId id_;
    EffectRecord current_;
    std::atomic<std::uint32_t> sequence_{0};
    std::array<std::atomic<std::uint32_t>, kWords> words_{};
    std::uint32_t applied_ = 0;
};

// The effects of a channel in the order they were installed. Immutable once published: a change
// builds a new chain and the old one is retired after the audio thread has let go of it.
struct EffectChain {
    static constexpr std::size_t kMaxEffects = 32;
    std::array<EffectSlot*, kMaxEffects> slots{};
    std::size_t count = 0;
};

}  // namespace noctiva::audio
