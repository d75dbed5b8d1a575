/*
 * Passes effect parameters from the control side to the audio thread through a sequence lock.
 * publish() makes the sequence odd, writes the type index and the record's bytes into eight atomic
 * words, then makes the sequence even. process() reads the words only when the sequence is even
 * and differs from the last one applied, and accepts them only if the sequence is unchanged
 * afterwards. Otherwise it keeps the old parameters and tries again on the next block.
 */
#include "audio/effect_slot.hpp"

#include <cstring>

namespace noctiva::audio {
namespace {

// Record bytes as words: word 0 holds the type, the rest the record's byte image.
template <typename Words>
void store(Words& words, const EffectRecord& record) {
    // Zeroed, so a record shorter than seven words leaves its trailing words at zero. The largest
    // record, 28 bytes, fills words 1 to 7.
    std::array<std::uint32_t, 8> raw{};
    // The variant index follows the order of EffectRecord's alternatives, which the switch in load
    // relies on.
    raw[0] = static_cast<std::uint32_t>(record.index());
    std::visit([&](const auto& r) { std::memcpy(&raw[1], &r, sizeof r); }, record);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        words[i].store(raw[i], std::memory_order_relaxed);
    }
}

// A record of type R from its byte image (words 1..7).
template <typename R>
EffectRecord recordFrom(const std::array<std::uint32_t, 8>& raw) noexcept {
    R r{};
    std::memcpy(static_cast<void*>(&r), &raw[1], sizeof r);
    return EffectRecord(r);
}

template <typename Words>
EffectRecord load(const Words& words) noexcept {
    std::array<std::uint32_t, 8> raw{};
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = words[i].load(std::memory_order_relaxed);
    }
    switch (raw[0]) {
        case 0:
            return recordFrom<ParamEqRecord>(raw);
        case 1:
            return recordFrom<CompressorRecord>(raw);
        case 2:
            return recordFrom<ReverbRecord>(raw);
        case 3:
            return recordFrom<FlangerRecord>(raw);
        case 4:
            return recordFrom<EchoRecord>(raw);
        // Index 5, or any other value, is read as a Gargle record.
        default:
            return recordFrom<GargleRecord>(raw);
    }
}

}  // namespace

EffectSlot::EffectSlot(std::unique_ptr<Effect> effect, EffectId id)
    : effect_(std::move(effect)), id_(id), current_(defaultRecord(effect_->type())) {}

void EffectSlot::publish(const EffectRecord& record) {
    current_ = record;
    const std::uint32_t seq = sequence_.load(std::memory_order_relaxed);
    sequence_.store(seq + 1, std::memory_order_relaxed);  // odd: being written
    std::atomic_thread_fence(std::memory_order_release);
    store(words_, record);
    sequence_.store(seq + 2, std::memory_order_release);
}

void EffectSlot::process(float* stereo, std::size_t frames) noexcept {
    const std::uint32_t before = sequence_.load(std::memory_order_acquire);
    // Both start at zero, so nothing is taken before the first publish.
    if (before != applied_ && (before & 1u) == 0) {
        const EffectRecord record = load(words_);
        std::atomic_thread_fence(std::memory_order_acquire);
        // A change during the copy means the words may mix two records. applied_ stays put, so the
        // next block retries.
        if (sequence_.load(std::memory_order_relaxed) == before) {
            effect_->setParameters(record);
            applied_ = before;
        }
    }
    effect_->process(stereo, frames);
}

}  // namespace noctiva::audio
