#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audio/audio_types.hpp"

namespace noctiva::audio {

// The devices an operator can choose from: the system default first (id ""), then, where a sound
// server answers and ALSA reaches it, the server's sinks (or sources) under the names its own
// mixer shows; without a server, the sound cards' devices as PortAudio finds them.
std::vector<DeviceInfo> listOutputDevices();
std::vector<DeviceInfo> listInputDevices();

// How PortAudio reaches a device: by its own device index, or by an ALSA device name opened
// directly (a sound-server device through ALSA's pulse plugin).
struct DeviceRoute {
    int index = -1;
    std::string alsaName;
};

// The route to the device with this id (DeviceInfo::id; "" is the system default), or none when
// no such device is there now. The caller holds PortAudio initialised.
std::optional<DeviceRoute> routeToOutput(const std::string& id);
std::optional<DeviceRoute> routeToInput(const std::string& id);

// The ALSA name that reaches a sound-server device; none for a name that cannot be passed on
// as one quoted argument (quotes, backslashes, control characters).
std::optional<std::string> serverDeviceAlsaName(const std::string& serverName);

}  // namespace noctiva::audio
