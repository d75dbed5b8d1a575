/*
 * Hands the finished mix from the audio thread to one reader through a ring of fixed-size blocks.
 * push() only writes the write_ index and pop() only writes read_. Each side publishes its index
 * with a release store and reads the other's with an acquire load, so a slot is never filled and
 * copied at the same time.
 */
#include "audio/air_tap.hpp"

#include <algorithm>

namespace noctiva::audio {

void AirTap::push(const float* stereo, std::size_t frames, std::uint64_t clock) noexcept {
    std::size_t done = 0;
    while (done < frames) {
        // Frames are cut into blocks of at most 256. Example: 600 frames starting at clock 1000
        // become blocks of 256, 256 and 88 frames, at clocks 1000, 1256 and 1512.
        const std::size_t n = std::min(AirBlock::kFrames, frames - done);
        const std::size_t w = write_.load(std::memory_order_relaxed);
        const std::size_t next = w + 1 == slots_.size() ? 0 : w + 1;
        // One slot always stays empty, so "next equals read_" means full. Only the frames of this
        // block are dropped and counted; later blocks may still fit.
        if (next == read_.load(std::memory_order_acquire)) {
            dropped_.fetch_add(n, std::memory_order_relaxed);
        } else {
            AirBlock& slot = slots_[w];
            slot.clock = clock + done;
            slot.frames = static_cast<std::uint32_t>(n);
            for (std::size_t i = 0; i < n; ++i) {
                slot.samples[i] = {stereo[2 * (done + i)], stereo[2 * (done + i) + 1]};
            }
            // The index is published only after the slot is filled, so the reader's acquire load
            // sees every sample.
            write_.store(next, std::memory_order_release);
        }
        done += n;
    }
}

bool AirTap::pop(AirBlock& out) {
    const std::size_t r = read_.load(std::memory_order_relaxed);
    if (r == write_.load(std::memory_order_acquire)) {
        return false;
    }
    const AirBlock& slot = slots_[r];
    out.clock = slot.clock;
    out.frames = slot.frames;
    std::copy_n(slot.samples.begin(), slot.frames, out.samples.begin());
    // The slot is freed only after it has been copied out, so push() cannot overwrite it while it
    // is read.
    read_.store(r + 1 == slots_.size() ? 0 : r + 1, std::memory_order_release);
    return true;
}

}  // namespace noctiva::audio
