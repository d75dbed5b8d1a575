#pragma once

#include <optional>
#include <string>

namespace noctiva::media {

// What the frame headers at the start of a bare AAC (ADTS) stream say.
struct AdtsFacts {
    unsigned channels = 0;
    unsigned sampleRate = 0;
    unsigned kbit = 0;  // the average over the frames read
};

// Reads the frames of the first 64 KiB (after an ID3v2 tag, if any); none when the file does
// not start with an ADTS frame.
std::optional<AdtsFacts> readAdtsFacts(const std::string& path);

}  // namespace noctiva::media
