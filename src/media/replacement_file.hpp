#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "media/byte_source.hpp"

namespace noctiva::media {

// A new version of a file, written beside it and put in its place in one step: created as a
// temporary file in the same folder, filled, flushed to disk and renamed over the original by
// commit(). Until then the original is untouched; without a commit the temporary file is removed.
// A symbolic link is written through: the file it names is replaced and the link stays. The
// temporary name is short, so a file whose name is near the file system's limit can be rewritten.
class ReplacementFile {
  public:
    // `mode` and owner are those the new file gets.
    ReplacementFile(const std::string& path, mode_t mode, uid_t owner, gid_t group);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool write(std::span<const std::uint8_t> bytes);
    // Copies `length` bytes of `source` from `offset`; false when they cannot all be read.
    bool copy(ByteSource& source, std::uint64_t offset, std::uint64_t length);
    bool commit();
    // errno of the step that failed.
    int error() const { return error_; }
    const std::string& temporaryPath() const { return tempPath_; }

  private:
    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};

}  // namespace noctiva::media
