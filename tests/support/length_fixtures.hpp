#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace noctiva::test {

// Files whose headers tell their length wrongly, made with ffmpeg and patched byte by byte. Each
// fails the current test when it cannot be made.

// A VBR MP3 without Xing or VBRI header (44.1 kHz stereo): `loudSeconds` of noise, which needs
// high bit rates, then `quietSeconds` of a soft tone. A length taken from the first frames' bit
// rate comes out far too short.
std::string makeVbrMp3WithoutXing(const std::string& path, double loudSeconds, double quietSeconds);

// An MP3 tone whose Xing/Info frame count is replaced by `frames`.
std::string makeMp3WithXingFrames(const std::string& path, double seconds, std::uint32_t frames);

// Two VBR MP3 tones joined end to end, as `cat` joins them: the Xing header at the front still
// describes only the first.
std::string makeJoinedVbrMp3(const std::string& path, double firstSeconds, double secondSeconds);

// Ogg Vorbis chains one after the other, one per (seconds, rate) pair, each a tone.
std::string makeChainedOgg(const std::string& path,
                           const std::vector<std::pair<double, int>>& chains);

// A mono Ogg Vorbis tone whose last page carries granule position `granule` (its checksum made
// right again, so a reader cannot tell the page is damaged).
std::string makeOggWithLastGranule(const std::string& path, double seconds, std::uint64_t granule);

// A WMA tone whose header claims to be `lessSeconds` shorter than it is.
std::string makeWmaClaimingLess(const std::string& path, double seconds, double lessSeconds);

}  // namespace noctiva::test
