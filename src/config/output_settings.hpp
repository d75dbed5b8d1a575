#pragma once

#include <cstdint>
#include <string>

#include "base/user_messages.hpp"

namespace noctiva::config {

// The sound device's own buffer ("OutputBufferMs"), in milliseconds. It is sized for broadcast:
// transitions are placed on the mixer's sample clock ahead of time and do not need a short
// buffer, while a loaded machine underruns a short one. Only the operator's immediate actions
// (Stop, Pause, a jingle, the volume) wait for it. The decode-ahead buffer length is another
// thing.
inline constexpr int kMinOutputBufferMs = 50;
inline constexpr int kMaxOutputBufferMs = 1000;
inline constexpr int kDefaultOutputBufferMs = 200;

// A stored buffer outside the range is brought into it; so is one typed by hand into the file.
int ClampOutputBufferMs(int ms);

// The output settings of "system.ini" (section "Options"), read once at start-up and written by
// the settings dialog.
struct OutputSettings {
    std::int32_t SampleRate = 44100;
    std::int32_t Priority = 1;            // 0 idle, 1 normal, 2 high, 3 real-time
    bool Lg = false;                      // logarithmic volume curve
    std::int32_t Resolution = 16;         // 8, 16 or 32 bits
    std::string CDDevice = "/dev/cdrom";  // the drive (or .cue image) that "TrackNN.cda" names
    // The output and the line input's capture device by the id the audio system lists them
    // under (a sound-server sink or source name, or an ALSA device name); "" is the system
    // default.
    std::string OutputDevice;
    std::string InputDevice;
    std::int32_t OutputBufferMs = kDefaultOutputBufferMs;
};

// "system.ini" in the data folder (which ends in "/").
std::string systemIniPath(const std::string& dataFolder);

// Reads the settings; missing keys, and a missing file, give the defaults.
OutputSettings ReadOutputSettings(const std::string& path);

// Writes "SampleRate", "Priority", "Lg" and "Resolution", keeping every other key and section of
// the file. A failure shows "Unable to write to <path>" and returns false; the old file stays.
bool WriteOutputSettings(const std::string& path, const OutputSettings& settings,
                         base::UserMessages& messages);

// Writes the device page's keys only ("OutputDevice", "InputDevice", "OutputBufferMs"), the
// same way.
bool WriteDeviceSettings(const std::string& path, const OutputSettings& settings,
                         base::UserMessages& messages);

}  // namespace noctiva::config
