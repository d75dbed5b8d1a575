/*
 * Finds the byte length of an ID3v2 tag at the start of a source from its 10-byte header. The path
 * overload opens the file and hands it to the source overload.
 */
#include "media/id3v2.hpp"

#include <array>

namespace noctiva::media {

std::optional<std::uint32_t> id3v2Size(ByteSource& source) {
    std::array<std::uint8_t, 10> h{};
    if (!source.readExact(0, h)) {
        return std::nullopt;
    }
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3') {
        return 0u;
    }
    // Each size byte is taken whole, as the readers always have.
    std::uint32_t size = (static_cast<std::uint32_t>(h[6]) << 21) +
                         (static_cast<std::uint32_t>(h[7]) << 14) +
                         (static_cast<std::uint32_t>(h[8]) << 7) + h[9];
    // The footer flag adds 10 more bytes; e.g. size bytes 0,0,2,1 give 257, so 267 in all.
    size += (h[5] & 0x10) != 0 ? 20 : 10;
    if (size > source.size()) {
        return 0u;
    }
    return size;
}

std::optional<std::uint32_t> id3v2Size(const std::string& path) {
    FileSource file(path);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    return id3v2Size(file);
}

}  // namespace noctiva::media
