#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/stereo_frame.hpp"
#include "base/clock.hpp"
#include "broadcast/audio_encoder.hpp"
#include "broadcast/log_file.hpp"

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

// Writes the air into one file per hour of the wall clock. Each block comes with the wall time
// its first frame was mixed at, so the cut between two files falls on the frame mixed at the top
// of the hour whatever the sample clock did meanwhile (a stalled device, a drifting card): an
// hour holds as many frames as that takes. The frames of consecutive files follow each other
// with none lost or doubled. Runs on the thread that reads the air tap.
//
// A file that cannot be written (a full disk, a folder gone) is reported once and tried again at
// most once a minute of air, in the same hour's file: it is cut back to the end of the last
// whole page written and the air goes on after it as a new stream in the file. A file that never
// received anything is removed rather than left empty.
class AirLogger {
  public:
    // `files` (tests) stands in for the disk; it must outlive the logger.
    AirLogger(LoggerSettings settings, int sampleRate, LogFileSystem* files = nullptr);
    ~AirLogger();
    AirLogger(const AirLogger&) = delete;
    AirLogger& operator=(const AirLogger&) = delete;

    // Frames whose first is frame `clock` of the sample clock, mixed at wall time `time`. A
    // jump forward in the clock (frames the reader lost) is filled with silence so the file
    // keeps its time.
    void write(const audio::StereoFrame* frames, std::size_t count, std::uint64_t clock,
               base::WallTime time);
    // Ends the file being written.
    void close();

    // The file the air is going into, empty while nothing is (not started yet, or failing).
    const std::string& currentFile() const { return recording_ ? path_ : kNone; }
    // What keeps the air from being recorded, empty while it is.
    const std::string& error() const { return error_; }
    // Frames of the air that did not reach a file, and why the first of them did not: the
    // record is complete while this is 0.
    std::uint64_t lostFrames() const { return lostFrames_; }
    const std::string& firstFailure() const { return firstFailure_; }

    // Deletes the logger files whose hour lies more than the kept days before `now`; other
    // files in the folder are left alone.
    void removeOldFiles(base::WallTime now);

  private:
    void encode(const audio::StereoFrame* frames, std::size_t count, std::uint64_t clock);
    void startHour(base::WallTime time);
    void endHour(std::uint64_t clock);
    bool openHourFile(std::string& what);
    bool startSegment(std::string& what);
    void fail(const std::string& what, std::uint64_t clock);
    void dropFile();

    static const std::string kNone;

    LoggerSettings settings_;
    int rate_;
    PosixLogFileSystem posixFiles_;
    LogFileSystem& files_;

    std::optional<std::uint64_t> next_;  // the frame expected next
    bool inHour_ = false;
    base::WallTime hourStart_{};
    std::optional<base::WallTime> lastHourEnd_;
    std::string path_;  // the hour's file, kept through failures
    std::unique_ptr<LogFile> file_;
    std::string createdPath_;    // the file this logger made for the hour (removed if no air)
    std::int64_t goodSize_ = 0;  // bytes that end on a whole page or frame
    bool audioInFile_ = false;   // air, not only a header, reached the file
    std::unique_ptr<AudioEncoder> encoder_;
    std::string writeError_;  // why the file took less than it was given
    bool recording_ = false;
    std::uint64_t retryFrame_ = 0;  // after a failure, nothing is tried before this frame
    std::string error_;
    std::string firstFailure_;
    std::uint64_t lostFrames_ = 0;
    std::vector<audio::StereoFrame> silence_;
};

}  // namespace noctiva::broadcast
