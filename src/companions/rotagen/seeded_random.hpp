#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace noctiva::companions::rotagen {

// A random source that gives the same numbers for the same seed on every system: the standard
// engine is fixed by the language, its distributions are not, so the ranges are made here.
class SeededRandom {
  public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}

    // A number in [0, n), uniform; n must be above 0.
    std::size_t below(std::size_t n) {
        const std::uint64_t range = static_cast<std::uint64_t>(n);
        // Values past the last whole multiple of `range` would favour the low numbers.
        const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
        std::uint64_t value = engine_();
        while (value >= limit) {
            value = engine_();
        }
        return static_cast<std::size_t>(value % range);
    }

    template <typename Vector>
    void shuffle(Vector& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[below(i)]);
        }
    }

  private:
    std::mt19937_64 engine_;
};

}  // namespace noctiva::companions::rotagen
