#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace noctiva::audio {

// Reads a file front to back in large blocks for scanners that walk its frame or page headers:
// a window of bytes at an offset stays valid until the next call. Offsets only move forward.
class ForwardReader {
  public:
    explicit ForwardReader(const std::string& path);
    bool isOpen() const { return open_; }
    std::uint64_t size() const { return size_; }
    // The `count` bytes at `offset`, or nullptr when the file ends before them. `offset` must not
    // lie before the offset of an earlier call.
    const std::uint8_t* at(std::uint64_t offset, std::size_t count);

  private:
    static constexpr std::size_t kBlock = std::size_t{256} * 1024;
    std::ifstream in_;
    bool open_ = false;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t base_ = 0;  // file offset of buffer_[0]
};

}  // namespace noctiva::audio
