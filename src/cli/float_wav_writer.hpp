#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace noctiva::cli {

// Writes interleaved stereo 32-bit float frames as a WAV file while they are produced. The data
// goes to a temporary file beside the target, whose sizes are filled in at the end before it is
// renamed into place: a render that fails or is cut short never leaves a half-written file, and
// an old file of that name stays until the new one is complete. A file of more than 4 GiB of
// data (about 3.4 hours at 44.1 kHz) becomes an RF64 file, which the same readers accept, in the
// room a JUNK chunk keeps for it. A target that is no regular file (/dev/null, a pipe) is written
// directly with "unknown" sizes.
class FloatWavWriter {
  public:
    FloatWavWriter() = default;
    ~FloatWavWriter();
    FloatWavWriter(const FloatWavWriter&) = delete;
    FloatWavWriter& operator=(const FloatWavWriter&) = delete;

    bool Open(const std::string& path, int sampleRate);
    bool Write(const float* stereo, std::size_t frames);
    // Completes the header, flushes to disk and puts the file in place.
    bool Finish();
    // Drops the unfinished file.
    void Abandon();

    std::uint64_t Frames() const { return frames_; }
    // What failed, for the message.
    const std::string& Error() const { return error_; }

  private:
    bool fail(const char* step);

    std::string path_;
    std::string tempPath_;  // empty when writing directly
    std::FILE* file_ = nullptr;
    std::uint64_t frames_ = 0;
    std::string error_;
};

}  // namespace noctiva::cli
