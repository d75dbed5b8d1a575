#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/byte_source.hpp"

namespace noctiva::media {

// The Vorbis comment field names the program reads and writes, in this order.
inline constexpr std::array<const char*, 9> kVorbisFieldNames = {
    "TITLE", "ARTIST",  "ALBUM",     "TRACKNUMBER", "DATE",
    "GENRE", "COMMENT", "PERFORMER", "DESCRIPTION"};

// Where the headers of an Ogg Vorbis file lie and what they say, as read for the information and
// for rewriting the comment header.
struct OggLayout {
    std::uint64_t fileSize = 0;
    std::uint32_t id3v2Size = 0;
    std::array<std::uint8_t, 30> identification{};
    std::vector<std::uint8_t> secondPage;  // its 27-byte header and lacing values
    std::uint64_t secondPagePosition = 0;
    bool commentHeader = false;
    std::uint32_t fieldCount = 0;
    std::string vendor;                                        // UTF-8
    std::array<std::string, kVorbisFieldNames.size()> fields;  // UTF-8, trimmed
    std::uint64_t tagEndPosition = 0;  // just after the last comment field read
    // Every field the count announces lay within the comment packet; false for a damaged header.
    bool commentsComplete = false;
    std::int64_t samples = 0;  // granule position of the last page, unless it cannot be right
};

// Reads the layout; false unless the source holds an Ogg page with a Vorbis identification
// header at its start (after an ID3v2 tag, if any).
bool readOggLayout(ByteSource& source, OggLayout& layout);

// The Ogg Vorbis headers: format, duration, average bit rate and the comment texts, and the
// rewrite of the comment header with the texts held here.
class TOggVorbis {
  public:
    void reset() { *this = TOggVorbis{}; }
    // True when the headers were read (valid() says whether they make sense). A file that cannot
    // be opened gives false and openFailed().
    bool read(const std::string& path);
    bool read(ByteSource& source);
    bool openFailed() const { return openFailed_; }

    bool valid() const;
    std::uint64_t fileSize() const { return fileSize_; }
    std::uint8_t channels() const { return channels_; }
    const char* channelName() const;
    std::uint32_t sampleRate() const { return sampleRate_; }
    std::uint16_t nominalBitRate() const { return nominalBitRate_; }  // kbit/s
    std::int64_t samples() const { return samples_; }
    double duration() const;
    std::uint32_t averageBitRate() const;  // kbit/s

    // UTF-8 texts.
    const std::string& title() const { return title_; }
    const std::string& artist() const { return artist_; }
    const std::string& album() const { return album_; }
    std::uint8_t track() const { return track_; }
    const std::string& date() const { return date_; }
    const std::string& genre() const { return genre_; }
    const std::string& comment() const { return comment_; }
    const std::string& vendor() const { return vendor_; }
    void setTitle(std::string text) { title_ = std::move(text); }
    void setArtist(std::string text) { artist_ = std::move(text); }
    void setAlbum(std::string text) { album_ = std::move(text); }
    void setTrack(std::uint8_t track) { track_ = track; }
    void setDate(std::string text) { date_ = std::move(text); }
    void setGenre(std::string text) { genre_ = std::move(text); }
    void setComment(std::string text) { comment_ = std::move(text); }

    // Rewrites the file's comment header with this object's texts (TITLE, ARTIST, ALBUM,
    // TRACKNUMBER, DATE, GENRE, COMMENT; fields of other names are not kept). The new file is
    // written beside the old one, flushed and renamed over it; on any failure the file stays as
    // it was and the result is false, with the reason in writeError().
    bool writeComments(const std::string& path);
    const std::string& writeError() const { return writeError_; }

    // The comment packet (without the framing byte) that writeComments would store.
    std::string commentPacket(const std::string& vendor) const;

  private:
    bool openFailed_ = false;
    std::uint64_t fileSize_ = 0;
    std::uint32_t id3v2Size_ = 0;
    std::uint8_t channels_ = 0;
    std::uint32_t sampleRate_ = 0;
    std::uint16_t nominalBitRate_ = 0;
    std::int64_t samples_ = 0;
    std::string title_, artist_, album_, date_, genre_, comment_, vendor_;
    std::uint8_t track_ = 0;
    std::string writeError_;
};

// The bytes of a file with its comment header replaced, as pieces: the source's bytes before
// `keepBefore`, then `secondPage` (the rebuilt second page with its checksum), then the source's
// bytes from `resumeAt` to its end.
struct OggRewrite {
    std::uint64_t keepBefore = 0;
    std::vector<std::uint8_t> secondPage;
    std::uint64_t resumeAt = 0;
};

// Plans the rewrite of the comment header with `packet`; no value (and the reason in `error`)
// when the file's layout does not allow it: no comment header, a comment header that does not
// end on the second page, or a new packet that needs more than 255 lacing values.
std::optional<OggRewrite> planCommentRewrite(ByteSource& source, const OggLayout& layout,
                                             const std::string& packet, std::string& error);

}  // namespace noctiva::media
