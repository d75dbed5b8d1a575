#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_types.hpp"
#include "audio/devices.hpp"
#include "audio/portaudio_library.hpp"
#include "audio/spsc_ring.hpp"

namespace noctiva::audio {

// Line-input capture: 16-bit stereo frames from an input device into a ring that the reader
// empties without ever blocking. Inputs are the capture devices; "switching an input on" chooses
// the one that is captured. Without a real device (offline), feed() stands in for the capture.
class Recorder {
  public:
    // deviceId: the capture device to use (DeviceInfo::id); "" lets the enabled input choose.
    Recorder(bool realDevice, std::string deviceId);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<InputInfo> inputs() const;
    bool setInputEnabled(int input, bool enabled);
    bool start(int sampleRate);
    bool capturing() const { return capturing_; }
    // Captures from the device with this id from now on ("" lets the enabled input choose).
    // While capturing, the old device stops before the new one starts, so the ring keeps one
    // writer; when the new one will not open, the old one captures again and false is returned.
    bool switchDevice(const std::string& id);
    // The id of the device captured: the one asked for, or "" when none was asked for or it
    // could not be opened.
    const std::string& deviceId() const { return inUse_; }
    void stop();

    // Any thread (the reader, often the audio thread): lock-free.
    std::size_t availableSamples() const { return ring_.readable(); }
    std::size_t read(std::int16_t* out, std::size_t samples) { return ring_.pop(out, samples); }
    // Offline: what the input "captured".
    std::size_t feed(std::span<const std::int16_t> samples) {
        return ring_.push(samples.data(), samples.size());
    }

    // The capture callback: when the reader falls behind, the newest samples are dropped.
    void onCaptured(const std::int16_t* samples, std::size_t count) { ring_.push(samples, count); }

  private:
    bool openAndStart(const DeviceRoute& route, int sampleRate);
    void closeStream();

    bool realDevice_;
    std::string wanted_;
    std::string inUse_;
    std::unique_ptr<PortAudioLibrary> library_;
    std::vector<InputInfo> inputs_;
    std::vector<int> deviceIndexes_;
    int chosen_ = -1;
    void* stream_ = nullptr;
    // Read by the line input's stream on the audio thread while a device change toggles it.
    std::atomic<bool> capturing_{false};
    int rate_ = 44100;
    SpscRing<std::int16_t> ring_;
};

}  // namespace noctiva::audio
