#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "media/byte_source.hpp"

namespace noctiva::media {

// The first confirmed MPEG audio frame header of a file, its Xing or VBRI header, and what the
// file information shows of them: channel mode, bit rate, sample rate.
class TMPEGaudio {
  public:
    // Bytes searched per block: twice the largest frame the search confirms.
    static constexpr std::size_t kBlockSize = 3458;
    static constexpr std::size_t kSearchPositions = 1730;

    struct Frame {
        bool found = false;
        std::int32_t position = 0;  // offset of the header in the block it was found in
        std::uint16_t size = 0;     // frame length in bytes
        std::array<std::uint8_t, 4> header{};
        std::uint8_t versionId = 1;  // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
        std::uint8_t layerId = 0;    // 1 Layer III, 2 Layer II, 3 Layer I
        std::uint16_t bitRateIndex = 0;
        std::uint16_t sampleRateIndex = 3;
        bool padding = false;
        std::uint8_t modeId = 4;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono, 4 unknown
    };

    struct Vbr {
        bool found = false;
        std::array<char, 4> id{};
        std::int32_t frames = 0;
        std::int32_t bytes = 0;
        std::uint8_t scale = 0;
        std::string vendor;  // Xing only
    };

    void reset();
    // True when a frame was found; the object is reset otherwise.
    bool read(const std::string& path);
    bool read(ByteSource& source);

    const Frame& frame() const { return frame_; }
    const Vbr& vbr() const { return vbr_; }
    std::uint64_t fileLength() const { return fileLength_; }

    const char* channelModeName() const;
    // kbit/s: the Xing/VBRI average when there is one, else the first frame's.
    std::uint16_t bitRate() const;
    // Hz; 0 when unknown.
    std::uint32_t sampleRate() const;

    // Header rules, public for the tests and the fuzz target.
    static bool isValidHeader(const std::uint8_t* b);

  private:
    bool search(const std::uint8_t* block, std::size_t count);
    void decode(const std::uint8_t* b);
    std::uint16_t tableBitRate() const;
    unsigned coefficient() const;
    unsigned paddingSize() const;
    std::uint16_t frameLength() const;
    unsigned sideOffset() const;
    void readVbr(const std::uint8_t* at);
    // Whether the Xing/VBRI counts, giving `kbps`, agree with the file's size and the stream.
    bool vbrFitsTheFile(double kbps) const;

    std::uint64_t fileLength_ = 0;
    std::uint64_t streamBytes_ = 0;  // the file without its ID3 tags
    Frame frame_;
    Vbr vbr_;
};

}  // namespace noctiva::media
