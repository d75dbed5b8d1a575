#pragma once

#include <optional>
#include <string>

namespace noctiva::media {

// Tag texts as UTF-8, whatever the tag's own encoding was.
struct TagTexts {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    std::string genre;

    bool hasName() const { return !title.empty() || !artist.empty(); }
};

// What the stream is, for the technical line.
struct StreamFacts {
    unsigned channels = 0;
    unsigned sampleRate = 0;
    unsigned kbit = 0;
    unsigned bitsPerSample = 0;  // lossless streams only (FLAC, ALAC); 0 otherwise
    std::string codec;           // "FLAC", "ALAC", "Opus", "Vorbis", "AAC"
};

// Every tag beyond the fixed ID3v1 block is read here, through TagLib: ID3v2 (any version and
// text encoding) of MP3 and WAV files, Vorbis comments of Ogg Vorbis, Opus and FLAC, MP4 atoms
// and ASF. The ID3v2 tag of an MP3 or WAV file; the format's own tag of any other file. None
// when the file cannot be read or carries no such tag.
std::optional<TagTexts> readRichTag(const std::string& path);

// A file's tag (as readRichTag) and its stream facts (none when TagLib does not know the file or
// it is damaged), from one reading of the file.
struct RichFile {
    std::optional<TagTexts> tag;
    std::optional<StreamFacts> facts;
};
RichFile readRichFile(const std::string& path);

// Writes the texts into the file's existing ID3v2 tag (MP3, WAV) or its own tag (the others),
// keeping every other frame or field. A file without such a tag, or whose tag holds none of
// title, artist, album, year, comment, genre or track, or one TagLib does not know, is left as
// it is. False only when a write was due and failed.
bool updateRichTag(const std::string& path, const TagTexts& texts);

}  // namespace noctiva::media
