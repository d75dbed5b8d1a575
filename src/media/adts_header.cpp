/*
 * Reports the channels, sample rate and average bitrate of a bare AAC stream from its frame
 * headers. It skips a leading ID3v2 tag, reads up to 64 KiB, then walks from header to header by
 * each frame's length, stopping at the first bytes that do not parse as a header. The first frame
 * supplies the channels and rate, and the bitrate is averaged over every frame walked.
 */
#include "media/adts_header.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "media/id3v2.hpp"

namespace noctiva::media {

namespace {

constexpr std::array<unsigned, 13> kSampleRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                   22050, 16000, 12000, 11025, 8000,  7350};
constexpr std::size_t kHeaderBytes = 7;
constexpr std::size_t kSamplesPerFrame = 1024;
constexpr std::size_t kReadBytes = 64 * 1024;

}  // namespace

std::optional<AdtsFacts> readAdtsFacts(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;  // a named pipe would block until written to
    }
    // With no ID3v2 tag the skip is 0, so the walk starts at the file's first byte.
    const std::uint32_t skip = id3v2Size(path).value_or(0);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    in.seekg(skip);
    std::vector<std::uint8_t> bytes(kReadBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));

    AdtsFacts facts;
    std::size_t at = 0;
    std::size_t frames = 0;
    std::size_t frameBytes = 0;
    while (at + kHeaderBytes <= bytes.size()) {
        const std::uint8_t* h = bytes.data() + at;
        // The first 12 bits must be the set sync word, and the two layer bits must be zero.
        if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0) {
            break;
        }
        const unsigned rateIndex = (h[2] >> 2) & 0x0F;
        if (rateIndex >= kSampleRates.size()) {
            break;
        }
        const std::size_t length = ((h[3] & 0x03u) << 11) | (h[4] << 3) | (h[5] >> 5);
        // The length counts the 7 header bytes, so a smaller value is not a frame; a length of 0
        // would also stop `at` from moving and loop forever.
        if (length < kHeaderBytes) {
            break;
        }
        if (frames == 0) {
            facts.sampleRate = kSampleRates[rateIndex];
            facts.channels = ((h[2] & 0x01u) << 2) | (h[3] >> 6);
        }
        ++frames;
        frameBytes += length;
        at += length;
    }
    if (frames == 0) {
        return std::nullopt;
    }
    // Example: 100 frames at 44100 Hz give 102400 samples, or 2.322 s; 37150 bytes are 297200
    // bits, which is 127.99 kbit, rounded to 128.
    const double seconds = static_cast<double>(frames * kSamplesPerFrame) / facts.sampleRate;
    facts.kbit =
        static_cast<unsigned>(static_cast<double>(frameBytes) * 8.0 / seconds / 1000.0 + 0.5);
    return facts;
}

}  // namespace noctiva::media
