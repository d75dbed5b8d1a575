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
    std::uint64_t tapDroppedFrames = 0;
};

// "Artist\r\nTitle" (the on-air text) as artist and title; a text without the break is a title.
void splitOnAirText(const std::string& text, std::string& artist, std::string& title);

// One line for the status bar ("" when neither output is on).
std::string statusText(const AirOutputsStatus& status);

// The stream and the air logger fed from the air: attaches an air tap to the audio system for
// its lifetime and hands every mixed frame to both. With `threaded` a thread of its own reads
// the tap; without (offline renders), pump() reads it on the caller's thread.
class AirOutputs {
  public:
    AirOutputs(audio::AudioSystem& audio, const base::Clock& clock,
               const AirOutputSettings& settings, bool threaded);
    ~AirOutputs();
    AirOutputs(const AirOutputs&) = delete;
    AirOutputs& operator=(const AirOutputs&) = delete;

    // Places the hours of the logger: frame `frame` of the sample clock is mixed at `time`. Without
    // it, the first frame read is placed at the clock's time of reading it.
    void anchor(std::uint64_t frame, base::WallTime time);
    // Reads what the tap holds and feeds the outputs.
    void pump();
    // The entry that went on air (artist and title, either may be empty).
    void setTitle(const std::string& artist, const std::string& title);
    AirOutputsStatus status() const;

  private:
    void feed(const audio::AirBlock& block);

    audio::AudioSystem& audio_;
    const base::Clock& clock_;
    int rate_;
    audio::AirTap tap_;
    std::unique_ptr<IcecastStream> stream_;
    std::unique_ptr<AirLogger> logger_;
    mutable std::mutex loggerLock_;  // the logger's status, read by the window
    std::optional<std::uint64_t> anchorFrame_;
    base::WallTime anchorTime_{};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace noctiva::broadcast
