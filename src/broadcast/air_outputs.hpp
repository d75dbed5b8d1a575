#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "audio/air_tap.hpp"
#include "audio/audio_system.hpp"
#include "base/clock.hpp"
#include "broadcast/air_logger.hpp"
#include "broadcast/icecast_stream.hpp"

namespace noctiva::broadcast {

struct AirOutputSettings {
    std::optional<StreamSettings> stream;
    std::optional<LoggerSettings> logger;
};

// What the status bar shows of the outputs.
struct AirOutputsStatus {
    bool streaming = false;
    StreamStatus stream;
    bool logging = false;
    std::string loggerFile;
    std::string loggerError;
    // Air the logger could not record so far, and why it first could not (the record is
    // complete while loggerFailure is empty).
    std::uint64_t loggerLostFrames = 0;
    std::string loggerFailure;
    std::uint64_t tapDroppedFrames = 0;
};

// "Artist\r\nTitle" (the on-air text) as artist and title; a text without the break is a title.
void splitOnAirText(const std::string& text, std::string& artist, std::string& title);

// One line for the status bar ("" when neither output is on).
std::string statusText(const AirOutputsStatus& status);

// The stream and the air logger fed from the air: attaches an air tap to the audio system for
// its lifetime and hands every mixed frame to both. With `threaded` a thread of its own reads
// the tap; without (offline renders), pump() reads it on the caller's thread. The reader never
// waits for the network: the stream takes the air into a bounded queue and sends it from its
// own thread, so a stalled server cannot hold the logger up.
class AirOutputs {
  public:
    // `logFiles` (tests) stands in for the logger's disk.
    AirOutputs(audio::AudioSystem& audio, const base::Clock& clock,
               const AirOutputSettings& settings, bool threaded, LogFileSystem* logFiles = nullptr);
    ~AirOutputs();
    AirOutputs(const AirOutputs&) = delete;
    AirOutputs& operator=(const AirOutputs&) = delete;

    // Places the air on a clock of its own (an offline render): frame `frame` of the sample
    // clock is mixed at `time`, and every frame after it a frame's length later. Without it,
    // each block is placed at the wall time it was mixed at, as the clock says when it is read,
    // so that the logger's hours fall on the clock's hours whatever the device did.
    void anchor(std::uint64_t frame, base::WallTime time);
    // Reads what the tap holds and feeds the outputs.
    void pump();
    // Stops reading the air, hands what the tap still holds to the outputs and ends the
    // logger's file; status() then tells whether the record is complete.
    void close();
    // The entry that went on air (artist and title, either may be empty).
    void setTitle(const std::string& artist, const std::string& title);
    AirOutputsStatus status() const;

  private:
    void feed(const audio::AirBlock& block);
    base::WallTime mixedAt(std::uint64_t frame) const;
    void publishLoggerStatus();

    audio::AudioSystem& audio_;
    const base::Clock& clock_;
    int rate_;
    audio::AirTap tap_;
    std::unique_ptr<IcecastStream> stream_;
    // Only the tap's reader touches the logger; the window reads the copy of its status, which
    // never waits for a slow disk.
    std::unique_ptr<AirLogger> logger_;
    mutable std::mutex statusLock_;
    AirOutputsStatus loggerStatus_;
    mutable std::mutex anchorLock_;
    std::optional<std::uint64_t> anchorFrame_;
    base::WallTime anchorTime_{};
    std::atomic<bool> stop_{false};
    bool closed_ = false;
    std::thread thread_;
};

}  // namespace noctiva::broadcast
