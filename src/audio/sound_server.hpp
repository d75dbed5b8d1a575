#pragma once

#include <string>
#include <vector>

namespace noctiva::audio {

// One sink or source as the sound server knows it: its name (stable, what a setting keeps) and
// the description its own mixer shows.
struct ServerDevice {
    std::string name;
    std::string description;
    bool monitor = false;  // a source that records what a sink plays
};

struct SoundServerDevices {
    bool reachable = false;
    std::string defaultSink;
    std::string defaultSource;
    std::vector<ServerDevice> sinks;
    std::vector<ServerDevice> sources;
};

// Asks the desktop's sound server (PulseAudio, or PipeWire through its PulseAudio service) which
// sinks and sources it has. Never starts a server; gives up after `timeoutMs` (unreachable).
SoundServerDevices querySoundServer(int timeoutMs = 2000);

}  // namespace noctiva::audio
