#pragma once

#include <string>

#include "media/tag_record.hpp"

namespace noctiva::media {

// Tag text and a one-line technical description of an audio file, by its extension:
//  .mp3 (and the pseudo-file "line.in"): ID3v1 tag, "Joint Stereo   128kbit   44100Hz";
//  .wav: ID3v1 tag, "Stereo   44100Hz   176400 BytesPerSec";
//  .wma, .ogg: the stream's own tag texts, "Stereo   128kbit   44100Hz" (only for a valid header);
//  anything else: nothing.
// Clears the record first. True when tag text was found. The description is left as it was when
// a WMA or Ogg header is not valid and for other kinds.
bool ReadFileInfo(const std::string& path, TagRecord& record, std::string& description);

// The name a list shows for a file: "artist - title" from its tag, or the file name without
// folder and extension when there is no tag text.
std::string displayNameOf(const std::string& path, bool tagFound, const TagRecord& record);
std::string DisplayName(const std::string& path);

}  // namespace noctiva::media
