#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/user_messages.hpp"
#include "media/tag_library.hpp"
#include "media/tag_record.hpp"

namespace noctiva::media {

// How the tag editor writes a file, chosen by its extension.
// Tagged: a file whose own tag (Vorbis comment, MP4 atoms) is written through TagLib.
enum class TagFileKind : std::uint8_t { None = 0, Mp3 = 1, Wav = 2, Ogg = 3, Wma = 4, Tagged = 5 };

// The kind of ".mp3", ".wav", ".ogg" and ".wma", Tagged for ".flac", ".opus", ".m4a" and ".oga"
// (letter case ignored); none for anything else.
std::optional<TagFileKind> tagFileKindOf(std::string_view path);

// What the operator typed in the tag editor, as UTF-8 texts.
struct EditedTag {
    bool tagOn = true;  // unchecked asks the ID3v1 writer to remove the tag
    std::string artist;
    std::string title;
    std::string album;
    std::string year;
    std::string comment;
    std::string genreText;
    // The genre list's chosen row: -1 none (a typed or empty text), 0 "<none>", k genre k - 1.
    int genreItem = -1;

    // An empty text field becomes a single blank, so it is stored as one.
    void fillBlanks();
    // The genre byte for the ID3v1 writer: 255 for "<none>", the index of a chosen genre, 254
    // (keep what the file holds) when no row of the list was chosen.
    std::uint8_t genreByte() const;
    // The record the writers take: marker "TAG" (or "000" when the tag is off), each text cut to
    // its field.
    TagRecord record() const;
    // The texts for a tag without ID3v1's widths (ID3v2, Vorbis comment, MP4), whole and
    // trimmed; "<none>" is an empty genre.
    TagTexts texts() const;
};

enum class TagSaveResult : std::uint8_t { Skipped, Written, Failed };

// Writes the edited tag by kind: MP3 and WAV through the ID3v1 writer and then into an existing
// ID3v2 tag, so the two never disagree; Tagged files into their own tag; Ogg Vorbis by rewriting
// its comment header (title, artist, genre and comment from the record, the rest as the file
// holds it; the tag switch does not apply), nothing for WMA and None. Failures are reported
// through `messages`.
TagSaveResult SaveEditedTag(const std::string& path, TagFileKind kind, const EditedTag& edited,
                            base::UserMessages& messages);

}  // namespace noctiva::media
