#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace noctiva::broadcast {

// One file the air logger writes an hour into. Behind an interface so that a disk that fills up
// (or any other write failure) can be shown to the logger in a test.
class LogFile {
  public:
    virtual ~LogFile() = default;

    // Writes all of `data` at the write position; false (and error() says why) when the file
    // took less.
    virtual bool write(const std::uint8_t* data, std::size_t size) = 0;
    // A regular file: the write position can move (the MP3 header is completed at the end).
    virtual bool seekable() const = 0;
    // As lseek(); negative when the position cannot move.
    virtual std::int64_t seek(std::int64_t offset, int whence) = 0;
    // Bytes in the file (bytes written, for a pipe or a device).
    virtual std::int64_t size() = 0;
    // Cuts a regular file back to `size` bytes and writes on from there.
    virtual bool truncate(std::int64_t size) = 0;
    const std::string& error() const { return error_; }

  protected:
    std::string error_;
};

// How an hour's file is opened.
enum class LogOpen {
    // A new regular file that did not exist a moment ago (never through a link, never over
    // anything else).
    CreateNew,
    // What is there already, written in place from its start: a pipe, a device, or an empty
    // file (nothing in it to lose).
    InPlace,
};

// Opens the logger's files.
class LogFileSystem {
  public:
    virtual ~LogFileSystem() = default;
    // Nothing, and `error` says why, when the file cannot be opened.
    virtual std::unique_ptr<LogFile> open(const std::string& path, LogOpen how,
                                          std::string& error) = 0;
};

// The real one: POSIX files. A pipe is opened without waiting for its reader (no reader is a
// failure to retry later, not a stalled logger).
class PosixLogFileSystem final : public LogFileSystem {
  public:
    std::unique_ptr<LogFile> open(const std::string& path, LogOpen how,
                                  std::string& error) override;
};

}  // namespace noctiva::broadcast
