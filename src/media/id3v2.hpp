#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "media/byte_source.hpp"

namespace noctiva::media {

// Total size in bytes of the ID3v2 tag at the start of the source (header, frames and the footer
// when flagged), 0 when there is none or when the declared size is larger than the source. No
// value when fewer than 10 bytes can be read.
std::optional<std::uint32_t> id3v2Size(ByteSource& source);
std::optional<std::uint32_t> id3v2Size(const std::string& path);

}  // namespace noctiva::media
