#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace noctiva::audio {

// A single-producer single-consumer ring of trivially copyable items, lock-free and
// allocation-free after construction. One thread pushes, one other thread pops.
template <typename T>
class SpscRing {
  public:
    explicit SpscRing(std::size_t capacity) : items_(capacity + 1) {}

    std::size_t capacity() const { return items_.size() - 1; }

    std::size_t readable() const {
        const std::size_t w = write_.load(std::memory_order_acquire);
        const std::size_t r = read_.load(std::memory_order_relaxed);
        return w >= r ? w - r : w + items_.size() - r;
    }
    std::size_t writable() const {
        const std::size_t w = write_.load(std::memory_order_relaxed);
        const std::size_t r = read_.load(std::memory_order_acquire);
        const std::size_t used = w >= r ? w - r : w + items_.size() - r;
        return capacity() - used;
    }

    // Producer: copies up to count items; returns how many fitted.
    std::size_t push(const T* data, std::size_t count) {
        const std::size_t n = std::min(count, writable());
        const std::size_t w = write_.load(std::memory_order_relaxed);
        const std::size_t first = std::min(n, items_.size() - w);
        std::copy_n(data, first, items_.begin() + static_cast<std::ptrdiff_t>(w));
        std::copy_n(data + first, n - first, items_.begin());
        write_.store(n - first > 0 ? n - first : (w + first == items_.size() ? 0 : w + first),
                     std::memory_order_release);
        return n;
    }

    // Consumer: copies up to count items out; returns how many.
    std::size_t pop(T* out, std::size_t count) {
        const std::size_t n = std::min(count, readable());
        const std::size_t r = read_.load(std::memory_order_relaxed);
        const std::size_t first = std::min(n, items_.size() - r);
        std::copy_n(items_.begin() + static_cast<std::ptrdiff_t>(r), first, out);
        std::copy_n(items_.begin(), n - first, out + first);
        read_.store(n - first > 0 ? n - first : (r + first == items_.size() ? 0 : r + first),
                    std::memory_order_release);
        return n;
    }

    // Consumer: looks at the next item without taking it.
    const T* peek() const {
        return readable() > 0 ? &items_[read_.load(std::memory_order_relaxed)] : nullptr;
    }
    void dropOne() {
        std::size_t r = read_.load(std::memory_order_relaxed);
        read_.store(r + 1 == items_.size() ? 0 : r + 1, std::memory_order_release);
    }

    // Consumer: discards everything readable now.
    void clear() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

  private:
    std::vector<T> items_;
    alignas(64) std::atomic<std::size_t> write_{0};
    alignas(64) std::atomic<std::size_t> read_{0};
};

}  // namespace noctiva::audio
