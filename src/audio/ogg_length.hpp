#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace noctiva::audio {

struct OggLength {
    std::int64_t frames = 0;  // at the first chain's sample rate
    bool exact = false;       // every chain ended on a granule position that could be trusted
};

// The length of an Ogg Vorbis file from its page headers, every chain of a chained file counted
// (a later chain at another rate counts as it sounds after conversion to the first one's rate).
//
// A granule position that runs backwards, or jumps further than the packets of its page can
// carry, is corrupt: it is not used, and the samples after the last trusted one are estimated
// from the chain's bytes at its bit rate so far (the result is then not exact). None when the
// file is not Ogg Vorbis (another codec, several streams interleaved) or holds no audio page.
std::optional<OggLength> oggVorbisLength(const std::string& path);

}  // namespace noctiva::audio
