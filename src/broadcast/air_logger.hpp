#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/stereo_frame.hpp"
#include "base/clock.hpp"
#include "broadcast/audio_encoder.hpp"

namespace noctiva::broadcast {

struct LoggerSettings {
    std::string folder;  // ends in "/"
    Codec codec = Codec::Vorbis;
    int bitrateKbps = 128;
    int keepDays = 31;  // 0 keeps every file
};

// "YYYY-MM-DD_HH" of the hour that `t` falls in.
std::string loggerFileStem(const base::LocalTime& t);
// The hour a logger file's name stands for ("2026-12-13_07.ogg", also "2026-12-13_07 (2).mp3"
// for a second file of the same hour); nothing for any other name.
std::optional<base::LocalTime> loggerFileHour(const std::string& name);

// Writes the air into one file per hour of the wall clock. The cut between two files falls on
// the sample-clock frame of the hour boundary, so the frames of consecutive files follow each
// other with none lost or doubled. Runs on the thread that reads the air tap.
class AirLogger {
  public:
    AirLogger(LoggerSettings settings, int sampleRate);
    ~AirLogger();
    AirLogger(const AirLogger&) = delete;
    AirLogger& operator=(const AirLogger&) = delete;

    // Frame `frame` of the sample clock was (or will be) mixed at wall time `time`; the hours
    // are placed on the sample clock from it. Set before the first write().
    void anchor(std::uint64_t frame, base::WallTime time);
    bool anchored() const { return anchored_; }

    // Frames whose first is frame `clock` of the sample clock. A jump forward in the clock
    // (frames the reader lost) is filled with silence so the files keep their time.
    void write(const audio::StereoFrame* frames, std::size_t count, std::uint64_t clock);
    // Closes the file being written.
    void close();

    // The file being written, empty when none; the last failure, empty when the last file
    // opened and wrote.
    const std::string& currentFile() const { return path_; }
    const std::string& error() const { return error_; }
    // Deletes the logger files whose hour lies more than the kept days before `now`; other
    // files in the folder are left alone.
    void removeOldFiles(base::WallTime now);

  private:
    void openFor(std::uint64_t frame);
    base::WallTime timeOf(std::uint64_t frame) const;
    std::uint64_t frameOf(base::WallTime time) const;

    LoggerSettings settings_;
    int rate_;
    bool anchored_ = false;
    std::uint64_t anchorFrame_ = 0;
    base::WallTime anchorTime_{};
    std::optional<std::uint64_t> next_;  // the frame expected next
    std::unique_ptr<AudioEncoder> encoder_;
    std::string path_;
    std::uint64_t endFrame_ = 0;    // the first frame of the next hour's file
    std::uint64_t retryFrame_ = 0;  // after a failure, when to try opening again
    std::string error_;
    std::vector<audio::StereoFrame> silence_;
};

}  // namespace noctiva::broadcast
