/*
 * Computes the Ogg page checksum with a table built at compile time. Callers zero the page's
 * checksum field first and may chain calls through the crc argument.
 */
#include "media/ogg_page.hpp"

#include <array>

namespace noctiva::media {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) {
            // Shifts out the top bit and folds in the polynomial when that bit was set.
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
        }
        table[i] = r;
    }
    return table;
}

constexpr auto kTable = makeTable();

}  // namespace

std::uint32_t oggCrc(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    for (std::uint8_t b : bytes) {
        crc = kTable[((crc >> 24) ^ b) & 0xFF] ^ (crc << 8);
    }
    return crc;
}

}  // namespace noctiva::media
