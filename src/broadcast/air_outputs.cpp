/*
 * Carries the mixed air from the audio thread to an Icecast stream and an hourly logger. The audio
 * system pushes blocks into tap_, and pump drains it, handing each block to both outputs with the
 * wall time it was mixed at. The thread runs pump every 20 ms. Logger status is copied under
 * statusLock_ so that status() can read it from other threads. close stops the thread, detaches
 * the tap, drains what is left and ends the logger's file, in that order.
 */
#include "broadcast/air_outputs.hpp"

#include <chrono>

#include <csignal>

#include <pthread.h>

namespace noctiva::broadcast {

namespace {

// Two seconds of air between the audio thread and the reader.
std::size_t tapBlocks(int rate) {
    // The number of blocks that hold two seconds; the added one covers the frames the integer
    // division drops.
    return static_cast<std::size_t>(rate) * 2 / audio::AirBlock::kFrames + 1;
}

}  // namespace

void splitOnAirText(const std::string& text, std::string& artist, std::string& title) {
    // "Artist\r\nTitle" splits at the first CRLF; without one, the whole text is the title and the
    // artist is empty.
    const std::size_t cut = text.find("\r\n");
    if (cut == std::string::npos) {
        artist.clear();
        title = text;
    } else {
        artist = text.substr(0, cut);
        title = text.substr(cut + 2);
    }
}

std::string statusText(const AirOutputsStatus& status) {
    std::string text;
    if (status.streaming) {
        switch (status.stream.state) {
            case StreamState::Connected:
                text = "Stream: on air";
                break;
            case StreamState::Connecting:
                text = "Stream: connecting";
                break;
            case StreamState::Retrying:
                text = "Stream: " + status.stream.message + "; retrying in " +
                       std::to_string(status.stream.retrySeconds) + " s";
                break;
        }
    }
    if (status.logging) {
        if (!text.empty()) {
            text += " | ";
        }
        // An error takes precedence over the file name; no error and no file means the logger has
        // not started recording yet.
        text += !status.loggerError.empty() ? status.loggerError
                : status.loggerFile.empty() ? "Logger: waiting"
                                            : "Logger: recording";
    }
    return text;
}

AirOutputs::AirOutputs(audio::AudioSystem& audio, const base::Clock& clock,
                       const AirOutputSettings& settings, bool threaded, LogFileSystem* logFiles)
    : audio_(audio),
      clock_(clock),
      rate_(audio.sampleRate() > 0 ? audio.sampleRate() : 44100),
      tap_(tapBlocks(rate_)) {
    if (settings.stream) {
        stream_ = std::make_unique<IcecastStream>(*settings.stream, rate_);
    }
    if (settings.logger) {
        logger_ = std::make_unique<AirLogger>(*settings.logger, rate_, logFiles);
        loggerStatus_.logging = true;
    }
    audio_.setAirTap(&tap_);
    if (threaded) {
        thread_ = std::thread([this] {
            // A logger writing into a pipe whose reader left gets EPIPE, not the end of the
            // program.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            // The acquire load pairs with the release store in close, so the loop ends once close
            // has asked it to.
            while (!stop_.load(std::memory_order_acquire)) {
                pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
}

AirOutputs::~AirOutputs() {
    close();
}

void AirOutputs::close() {
    // A second call, such as the destructor's after an explicit close, returns at once.
    if (closed_) {
        return;
    }
    closed_ = true;
    stop_.store(true, std::memory_order_release);
    if (thread_.joinable()) {
        // Joining before the final pump keeps pump from running on two threads at once.
        thread_.join();
    }
    // The tap is detached before the last pump, which then drains the blocks left in it.
    audio_.setAirTap(nullptr);
    pump();
    if (logger_) {
        logger_->close();
        publishLoggerStatus();
    }
}

void AirOutputs::anchor(std::uint64_t frame, base::WallTime time) {
    std::lock_guard guard(anchorLock_);
    anchorFrame_ = frame;
    anchorTime_ = time;
}

base::WallTime AirOutputs::mixedAt(std::uint64_t frame) const {
    {
        std::lock_guard guard(anchorLock_);
        // With an anchor, the time is counted from it: at 48000 Hz, a frame 4800 past the anchor
        // was mixed 100000 µs after anchorTime_.
        if (anchorFrame_) {
            const auto delta =
                static_cast<std::int64_t>(frame) - static_cast<std::int64_t>(*anchorFrame_);
            return anchorTime_ + std::chrono::microseconds(delta * 1000000 / rate_);
        }
    }
    // The block was mixed as many frames ago as the sample clock has moved on since.
    const auto behind = static_cast<std::int64_t>(audio_.sampleClock() - frame);
    return clock_.wallNow() - std::chrono::microseconds(behind * 1000000 / rate_);
}

void AirOutputs::pump() {
    audio::AirBlock block;
    bool fed = false;
    while (tap_.pop(block)) {
        feed(block);
        fed = true;
    }
    // Status is copied only when something was fed, since the logger's state changes only in
    // write.
    if (fed && logger_) {
        publishLoggerStatus();
    }
}

void AirOutputs::feed(const audio::AirBlock& block) {
    if (stream_) {
        stream_->feed(block.samples.data(), block.frames);
    }
    if (logger_) {
        logger_->write(block.samples.data(), block.frames, block.clock, mixedAt(block.clock));
    }
}

void AirOutputs::publishLoggerStatus() {
    std::lock_guard guard(statusLock_);
    loggerStatus_.loggerFile = logger_->currentFile();
    loggerStatus_.loggerError = logger_->error();
    loggerStatus_.loggerLostFrames = logger_->lostFrames();
    loggerStatus_.loggerFailure = logger_->firstFailure();
}

void AirOutputs::setTitle(const std::string& artist, const std::string& title) {
    if (stream_) {
        stream_->setTitle(artist, title);
    }
}

AirOutputsStatus AirOutputs::status() const {
    AirOutputsStatus s;
    {
        std::lock_guard guard(statusLock_);
        s = loggerStatus_;
    }
    if (stream_) {
        s.streaming = true;
        s.stream = stream_->status();
    }
    // Frames the tap could not hold because the reader fell behind.
    s.tapDroppedFrames = tap_.droppedFrames();
    return s;
}

}  // namespace noctiva::broadcast
