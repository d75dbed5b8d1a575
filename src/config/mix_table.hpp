#pragma once

#include <array>
#include <cstdint>

namespace noctiva::config {

// Mix and auto-fade points of one category of track (CD or line input, music, advert, jingle).
struct MixTableEntry {
    float Mix = 0;           // mix point, seconds before the end
    float Fade = 0;          // auto-fade point, seconds before the end (also the fade's length)
    std::uint8_t MixOn = 0;  // 0 or 1
    std::uint8_t FadeOn = 0;
    std::uint8_t Reserved[2] = {0, 0};
};

// The three edited entries as the profile stores them: music, advert, jingle.
struct CrossfadeSettings {
    MixTableEntry Music;
    MixTableEntry Advert;
    MixTableEntry Jingle;
};

// The whole table indexed by category; entry 0 (CD track or line input) is never edited and
// stays zero. A crossfade preset stores all four entries.
struct MixTable {
    std::array<MixTableEntry, 4> entries{};
};

// Ten equaliser band gains in dB, band 0 (80 Hz) first.
using EqGains = std::array<std::int32_t, 10>;

static_assert(sizeof(MixTableEntry) == 12);
static_assert(sizeof(CrossfadeSettings) == 36);
static_assert(sizeof(MixTable) == 48);
static_assert(sizeof(EqGains) == 40);

}  // namespace noctiva::config
