#pragma once

#include <string>

#include "audio/audio_system.hpp"
#include "config/output_settings.hpp"

namespace noctiva::engine {

// Applies the output settings that take effect at once: the volume curve and the process
// priority. "Priority" 0..3 map to the nice values 19, 0, -10 and -20 (idle, normal, high,
// real-time) of every thread of the program (audio::setProcessNice); any other value leaves the
// priority as it is, and a change the system refuses (raising priority without the right) is
// ignored. Returns the nice value now in force.
int ApplyOutputSettings(const config::OutputSettings& settings, audio::AudioSystem& audio);

// Sets only the process priority as above; returns the nice value now in force.
int ApplyPriority(int priority);

// How long the output fades out on one device and in on the next when the device changes.
inline constexpr int kDeviceChangeFadeMs = 40;

// Opens the sound device for the run: the output that `choice` names, and when it is gone or
// will not open, the system default, so a station whose card went away still plays. The line
// input's device falls back the same way when capture starts.
// False when no output opened at all. Which device is in use, AudioSystem::outputDeviceId() and
// recordDeviceId() tell.
bool InitOutputDevice(audio::AudioSystem& audio, const audio::DeviceSettings& settings,
                      const audio::DeviceChoice& choice);

// Moves the output to another device while the programme plays (a short fade out and in). When
// it will not open, the device in use plays on; false then.
bool SwitchOutputDevice(audio::AudioSystem& audio, const std::string& id);

// The sample format of decoded streams: 8 -> 8-bit, 32 -> float, anything else 16-bit.
audio::SampleFormat SampleFormatOf(int resolution);

}  // namespace noctiva::engine
