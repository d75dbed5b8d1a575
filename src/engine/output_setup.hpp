#pragma once

#include "audio/audio_system.hpp"
#include "config/output_settings.hpp"

namespace noctiva::engine {

// Applies the output settings that take effect at once: the volume curve and the process
// priority. "Priority" 0..3 map to the nice values 19, 0, -10 and -20 (idle, normal, high,
// real-time); any other value leaves the priority as it is, and a change the system refuses
// (raising priority without the right) is ignored. Returns the nice value now in force.
int ApplyOutputSettings(const config::OutputSettings& settings, audio::AudioSystem& audio);

// Sets only the process priority as above; returns the nice value now in force.
int ApplyPriority(int priority);

// The sample format of decoded streams: 8 -> 8-bit, 32 -> float, anything else 16-bit.
audio::SampleFormat SampleFormatOf(int resolution);

}  // namespace noctiva::engine
