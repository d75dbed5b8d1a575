#pragma once

#include <cstdint>
#include <string>

#include "media/byte_source.hpp"

namespace noctiva::media {

// The ASF header of a WMA file: stream format and the tag texts of the content description and
// extended content description objects.
class TWMAfile {
  public:
    void reset() { *this = TWMAfile{}; }
    // True when the file could be read, valid or not; only a valid read fills the object.
    bool read(const std::string& path);
    bool read(ByteSource& source);

    bool valid() const { return valid_; }
    std::uint64_t fileSize() const { return fileSize_; }
    std::uint16_t channels() const { return channels_; }
    const char* channelName() const;
    std::uint32_t sampleRate() const { return sampleRate_; }
    double duration() const { return duration_; }
    std::uint32_t bitRate() const { return bitRate_; }  // kbit/s

    // UTF-8, trimmed.
    const std::string& title() const { return title_; }
    const std::string& artist() const { return artist_; }
    const std::string& album() const { return album_; }
    unsigned track() const { return track_; }
    const std::string& year() const { return year_; }
    const std::string& genre() const { return genre_; }
    const std::string& comment() const { return comment_; }

  private:
    bool valid_ = false;
    std::uint64_t fileSize_ = 0;
    std::uint16_t channels_ = 0;
    std::uint32_t sampleRate_ = 0;
    double duration_ = 0;
    std::uint32_t bitRate_ = 0;
    std::string title_, artist_, album_, year_, genre_, comment_;
    unsigned track_ = 0;
};

}  // namespace noctiva::media
