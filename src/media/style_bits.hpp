#pragma once

#include <cstdint>

namespace noctiva::media {

// A 32-bit set of flags as the profile stores font styles: bit 1 bold, bit 2 italic, bit 3
// underline, bit 4 strike-out. Bit numbers outside 0..31 test false and set nothing.
inline bool TestBit(std::uint32_t set, int bit) {
    return bit >= 0 && bit < 32 && ((set >> bit) & 1u) != 0;
}
inline void SetBit(std::uint32_t& set, int bit) {
    if (bit >= 0 && bit < 32) {
        set |= 1u << bit;
    }
}

}  // namespace noctiva::media
