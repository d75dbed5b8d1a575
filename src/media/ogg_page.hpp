#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace noctiva::media {

// Ogg page header: "OggS", version, header type, granule position (8), serial (4), sequence (4),
// checksum (4), segment count, then that many lacing values.
inline constexpr std::size_t kOggHeaderSize = 27;
inline constexpr std::size_t kOggMaxSegments = 255;
inline constexpr std::size_t kOggMaxHeader = kOggHeaderSize + kOggMaxSegments;  // 282
inline constexpr std::size_t kOggChecksumOffset = 22;

// The Ogg CRC-32: polynomial 0x04C11DB7, initial value 0, not reflected, no final inversion.
std::uint32_t oggCrc(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace noctiva::media
