/*
 * Finds the exact sample count of an MP3 from its first frame alone, reading at most 64 KiB at the
 * front, or 64 KiB from where a larger ID3v2 tag ends. It skips that tag, takes the first four
 * bytes that parse as a frame header, and requires Layer III. It then reads the Xing/Info frame
 * count and the LAME, Lavc or Lavf delay and padding. Any missing piece gives none.
 */
#include "audio/mp3_gapless.hpp"

#include <array>
#include <cstring>
#include <fstream>
#include <vector>

namespace noctiva::audio {
namespace {

constexpr std::size_t kScanBytes = std::size_t{64} * 1024;

std::uint32_t be32(const unsigned char* p) {
    // Big-endian: bytes 00 00 01 F4 give 500.
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

struct FrameHeader {
    int version = 0;  // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
    int layer = 0;
    int sampleRate = 0;
    bool mono = false;
};

bool parseHeader(const unsigned char* p, FrameHeader& h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) {
        return false;
    }
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return false;
    }
    static constexpr std::array<int, 3> kRates = {44100, 48000, 32000};
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    h.sampleRate = kRates[static_cast<std::size_t>(rateIndex)] / (h.version == 1   ? 1
                                                                  : h.version == 2 ? 2
                                                                                   : 4);
    h.mono = ((p[3] >> 6) & 3) == 3;
    return true;
}

}  // namespace

std::optional<std::int64_t> mp3GaplessLength(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<unsigned char> buf(kScanBytes);
    in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
    // Shrinks buf to what was read, so every bounds check below uses buf.size().
    buf.resize(static_cast<std::size_t>(in.gcount()));

    std::size_t pos = 0;
    if (buf.size() >= 10 && std::memcmp(buf.data(), "ID3", 3) == 0) {
        // Syncsafe size, seven bits a byte: 00 00 02 01 gives (2 << 7) | 1 = 257, so the frames
        // begin at 10 + 257 = 267, plus 10 more when flag 0x10 announces a footer.
        const std::size_t size = (static_cast<std::size_t>(buf[6] & 0x7F) << 21) |
                                 ((buf[7] & 0x7F) << 14) | ((buf[8] & 0x7F) << 7) | (buf[9] & 0x7F);
        pos = 10 + size + ((buf[5] & 0x10) ? 10 : 0);
        if (pos >= buf.size()) {
            // A large tag in front: read the frame area from where it ends.
            in.clear();
            // seekg does nothing while the stream's error flags are set, so they are cleared
            // first. If the read finds no bytes, buf ends up empty and the scan returns none.
            in.seekg(static_cast<std::streamoff>(pos));
            buf.assign(kScanBytes, 0);
            in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
            buf.resize(static_cast<std::size_t>(in.gcount()));
            pos = 0;
        }
    }
    FrameHeader h;
    // The pos + 4 bound keeps parseHeader inside buf.
    while (pos + 4 <= buf.size() && !parseHeader(buf.data() + pos, h)) {
        ++pos;
    }
    if (pos + 4 > buf.size() || h.layer != 3) {
        return std::nullopt;
    }
    // Bytes of side info between the header and the Xing/Info tag: 32 or 17 for MPEG-1, 17 or 9
    // for MPEG-2 and 2.5.
    const std::size_t sideInfo = h.version == 1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
    std::size_t x = pos + 4 + sideInfo;
    if (x + 8 > buf.size() || (std::memcmp(buf.data() + x, "Xing", 4) != 0 &&
                               std::memcmp(buf.data() + x, "Info", 4) != 0)) {
        return std::nullopt;
    }
    const std::uint32_t flags = be32(buf.data() + x + 4);
    x += 8;
    // Flag bit 1 marks the frame count, and without it there is no length.
    if ((flags & 1) == 0 || x + 4 > buf.size()) {
        return std::nullopt;
    }
    const std::int64_t frames = be32(buf.data() + x);
    x += 4;
    // Flag bits 2, 4 and 8 mark optional fields of 4, 100 and 4 bytes before the LAME tag.
    if (flags & 2) {
        x += 4;
    }
    if (flags & 4) {
        x += 100;
    }
    if (flags & 8) {
        x += 4;
    }
    // LAME tag: 9 bytes of encoder version, then revision, lowpass, replay gain (8), flags, ABR
    // rate, and at offset 21 the 12-bit delay and 12-bit padding.
    if (x + 24 > buf.size()) {
        return std::nullopt;
    }
    const unsigned char* lame = buf.data() + x;
    if (std::memcmp(lame, "LAME", 4) != 0 && std::memcmp(lame, "Lavc", 4) != 0 &&
        std::memcmp(lame, "Lavf", 4) != 0) {
        return std::nullopt;
    }
    // Bytes 0x24 0x06 0x3C give delay 0x240 = 576 and padding 0x63C = 1596.
    const int delay = (lame[21] << 4) | (lame[22] >> 4);
    const int padding = ((lame[22] & 0x0F) << 8) | lame[23];
    const int samplesPerFrame = h.version == 1 ? 1152 : 576;
    // MPEG-1 with 1000 frames: 1152000 - 576 - 1596 = 1149828.
    const std::int64_t total = frames * samplesPerFrame - delay - padding;
    return total > 0 ? std::optional<std::int64_t>(total) : std::nullopt;
}

}  // namespace noctiva::audio
