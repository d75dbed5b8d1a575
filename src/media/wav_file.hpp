#pragma once

#include <cstdint>
#include <string>

#include "media/byte_source.hpp"

namespace noctiva::media {

// The RIFF WAVE header: format, channels, rates; valid for 1 or 2 channels.
class TWAVfile {
  public:
    void reset() { *this = TWAVfile{}; }
    // False on an input/output failure (a file shorter than its header included); the object is
    // filled only when the header is valid.
    bool read(const std::string& path);
    bool read(ByteSource& source);

    bool valid() const { return valid_; }
    std::uint16_t formatTag() const { return formatTag_; }
    std::uint16_t channels() const { return channels_; }
    const char* channelName() const;
    std::uint32_t sampleRate() const { return sampleRate_; }
    std::uint32_t bytesPerSecond() const { return bytesPerSecond_; }
    std::uint16_t blockAlign() const { return blockAlign_; }
    std::uint16_t bitsPerSample() const { return bitsPerSample_; }
    // The data chunk's size, or the sample count of a fact chunk after the format chunk. A data
    // size of 0 or 0xFFFFFFFF (a WAV written to a pipe), or one larger than the file holds, is
    // replaced by the bytes that really follow the header.
    std::uint32_t dataSize() const { return dataSize_; }
    std::uint16_t headerSize() const { return headerSize_; }
    // The RIFF size + 8; the real size when the RIFF size field is 0 or 0xFFFFFFFF.
    std::uint64_t fileSize() const { return fileSize_; }

  private:
    bool valid_ = false;
    std::uint16_t formatTag_ = 0;
    std::uint16_t channels_ = 0;
    std::uint32_t sampleRate_ = 0;
    std::uint32_t bytesPerSecond_ = 0;
    std::uint16_t blockAlign_ = 0;
    std::uint16_t bitsPerSample_ = 0;
    std::uint32_t dataSize_ = 0;
    std::uint16_t headerSize_ = 0;
    std::uint64_t fileSize_ = 0;
};

}  // namespace noctiva::media
