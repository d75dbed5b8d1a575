#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/stereo_frame.hpp"

namespace noctiva::audio {

// A block of the finished mix (after the master volume) with the sample-clock frame of its
// first frame, so that a reader can place it exactly and see where blocks went missing.
struct AirBlock {
    static constexpr std::size_t kFrames = 256;
    std::uint64_t clock = 0;
    std::uint32_t frames = 0;
    std::array<StereoFrame, kFrames> samples{};
};

// The mix as it goes to the device, handed from the audio thread to the threads that encode it
// (stream, logger). The audio thread only copies into a preallocated ring: when the reader falls
// behind, blocks are dropped and counted, never waited for.
class AirTap {
  public:
    explicit AirTap(std::size_t capacityBlocks) : slots_(capacityBlocks + 1) {}

    // Audio thread: `frames` interleaved stereo frames whose first is frame `clock`.
    void push(const float* stereo, std::size_t frames, std::uint64_t clock) noexcept;

    // Reader: the next block, false when none is waiting.
    bool pop(AirBlock& out);
    // Frames the audio thread could not hand over because the ring was full.
    std::uint64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }
    std::size_t capacityBlocks() const { return slots_.size() - 1; }

  private:
    // A ring of whole blocks: the audio thread fills the slot at write_ in place and then
    // publishes it; the reader copies the slot at read_ out and then frees it.
    std::vector<AirBlock> slots_;
    alignas(64) std::atomic<std::size_t> write_{0};
    alignas(64) std::atomic<std::size_t> read_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace noctiva::audio
