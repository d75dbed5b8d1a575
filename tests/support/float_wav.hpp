/*
 * Builds a 44-byte header for IEEE float samples, appends the raw sample bytes and writes it with
 * writeFile, so readWav decodes the same values that were passed in.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace noctiva::test {

// A 32-bit float WAV of interleaved samples: the level written is the level decoded.
inline std::string writeFloatWav(const std::string& path, int rate, int channels,
                                 const std::vector<float>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 4);
    std::string bytes;
    auto put32 = [&](std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](std::uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    bytes += "RIFF";
    // The RIFF size counts what follows it: 4 for WAVE, 24 for the fmt chunk, 8 for the data
    // header, then the data.
    put32(36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(16);
    put16(3);  // IEEE float
    put16(static_cast<std::uint16_t>(channels));
    put32(static_cast<std::uint32_t>(rate));
    // Byte rate: at 44100 Hz stereo, 44100 * 2 * 4 = 352800.
    put32(static_cast<std::uint32_t>(rate * channels * 4));
    put16(static_cast<std::uint16_t>(channels * 4));
    put16(32);
    bytes += "data";
    put32(dataBytes);
    bytes.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    writeFile(path, bytes);
    return path;
}

}  // namespace noctiva::test
