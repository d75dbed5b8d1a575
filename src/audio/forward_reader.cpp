#include "audio/forward_reader.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace noctiva::audio {

ForwardReader::ForwardReader(const std::string& path) : in_(path, std::ios::binary) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    open_ = in_.is_open() && !ec;
    size_ = open_ ? size : 0;
}

const std::uint8_t* ForwardReader::at(std::uint64_t offset, std::size_t count) {
    if (!open_ || offset < base_ || offset + count > size_) {
        return nullptr;
    }
    if (offset + count <= base_ + buffer_.size()) {
        return buffer_.data() + (offset - base_);
    }
    // Keep what is still wanted, then read on from where it ends.
    std::size_t keep = 0;
    if (offset < base_ + buffer_.size()) {
        keep = static_cast<std::size_t>(base_ + buffer_.size() - offset);
        std::memmove(buffer_.data(), buffer_.data() + (offset - base_), keep);
    }
    // A block, but no more than the file still holds: a short file (a jingle) costs no more
    // than its size.
    const std::uint64_t left = size_ - (offset + keep);
    const std::size_t want =
        std::max(count, static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, left)));
    buffer_.resize(keep + want);
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset + keep));
    in_.read(reinterpret_cast<char*>(buffer_.data() + keep), static_cast<std::streamsize>(want));
    buffer_.resize(keep + static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
    base_ = offset;
    if (offset + count > base_ + buffer_.size()) {
        return nullptr;
    }
    return buffer_.data() + (offset - base_);
}

}  // namespace noctiva::audio
