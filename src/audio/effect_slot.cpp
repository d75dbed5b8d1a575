#include "audio/effect_slot.hpp"

#include <cstring>

namespace noctiva::audio {
namespace {

// Record bytes as words: word 0 holds the type, the rest the record's byte image.
template <typename Words>
void store(Words& words, const EffectRecord& record) {
    std::array<std::uint32_t, 8> raw{};
    raw[0] = static_cast<std::uint32_t>(record.index());
    std::visit([&](const auto& r) { std::memcpy(&raw[1], &r, sizeof r); }, record);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        words[i].store(raw[i], std::memory_order_relaxed);
    }
}

template <typename Words>
EffectRecord load(const Words& words) {
    std::array<std::uint32_t, 8> raw{};
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = words[i].load(std::memory_order_relaxed);
    }
    EffectRecord record;
    switch (raw[0]) {
        case 0:
            record = ParamEqRecord{};
            break;
        case 1:
            record = CompressorRecord{};
            break;
        case 2:
            record = ReverbRecord{};
            break;
        case 3:
            record = FlangerRecord{};
            break;
        case 4:
            record = EchoRecord{};
            break;
        default:
            record = GargleRecord{};
            break;
    }
    std::visit([&](auto& r) { std::memcpy(static_cast<void*>(&r), &raw[1], sizeof r); }, record);
    return record;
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
    if (before != applied_ && (before & 1u) == 0) {
        const EffectRecord record = load(words_);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) {
            effect_->setParameters(record);
            applied_ = before;
        }
    }
    effect_->process(stereo, frames);
}

}  // namespace noctiva::audio
