/*
 * Builds the device lists an operator chooses from and turns a stored device id into a way
 * PortAudio can open it. When ALSA lists a device named exactly "pulse", the sound server is asked
 * for its sinks or sources. Each of those whose name can be quoted becomes an entry whose id is
 * the server name, and route() opens it by an ALSA name with index -1. Otherwise, or when the name
 * is gone or cannot be quoted, ids are PortAudio device names, matched to their indexes. An empty
 * id is always the system default, listed first.
 */
#include "audio/devices.hpp"

#include <portaudio.h>

#include <algorithm>

#include "audio/portaudio_library.hpp"
#include "audio/sound_server.hpp"

namespace noctiva::audio {

namespace {

// Output devices need two channels (the mix is stereo); an input may be mono.
bool fits(const PaDeviceInfo& info, bool output) {
    return output ? info.maxOutputChannels >= 2 : info.maxInputChannels >= 1;
}

// Skipping entries with no info or no name lets callers dereference Pa_GetDeviceInfo(i)->name
// without a check.
std::vector<PaDeviceIndex> portAudioDevices(bool output) {
    std::vector<PaDeviceIndex> out;
    // A negative count (a PortAudio error code) makes the loop run zero times, giving an empty
    // list.
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info != nullptr && info->name != nullptr && fits(*info, output)) {
            out.push_back(i);
        }
    }
    return out;
}

// Whether ALSA has the plugin that carries sound to the server: without it a server's devices
// are listed to no use.
bool alsaReachesServer() {
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info != nullptr && info->name != nullptr && std::string(info->name) == "pulse") {
            return true;
        }
    }
    return false;
}

std::vector<DeviceInfo> listDevices(bool output) {
    // Every PortAudio query below is guarded by library.ok(), and alsaReachesServer runs only
    // through the short-circuit.
    const PortAudioLibrary library;
    std::vector<DeviceInfo> out;
    const SoundServerDevices server =
        library.ok() && alsaReachesServer() ? querySoundServer() : SoundServerDevices{};
    if (server.reachable) {
        const auto& devices = output ? server.sinks : server.sources;
        const std::string& chosen = output ? server.defaultSink : server.defaultSource;
        const auto it = std::find_if(devices.begin(), devices.end(),
                                     [&](const ServerDevice& d) { return d.name == chosen; });
        // The default entry is labelled with the description of the server's default device, or
        // left blank when that name is not among the listed devices.
        out.push_back(DeviceInfo{it != devices.end() ? it->description : "", true, ""});
        for (const ServerDevice& device : devices) {
            // Devices whose names cannot be quoted are left out, so every server id listed here
            // can be routed through the plugin.
            if (serverDeviceAlsaName(device.name)) {
                out.push_back(DeviceInfo{device.description, false, device.name});
            }
        }
        return out;
    }
    // The default entry is pushed even when the library failed, so the list never comes back
    // empty.
    const PaDeviceIndex fallback =
        library.ok() ? (output ? Pa_GetDefaultOutputDevice() : Pa_GetDefaultInputDevice())
                     : paNoDevice;
    const PaDeviceInfo* info = fallback != paNoDevice ? Pa_GetDeviceInfo(fallback) : nullptr;
    out.push_back(DeviceInfo{info != nullptr && info->name != nullptr ? info->name : "", true, ""});
    if (!library.ok()) {
        return out;
    }
    for (const PaDeviceIndex i : portAudioDevices(output)) {
        // The id is the name itself. Two cards with the same name would both route to the first
        // one, since route() returns the first match.
        const std::string name = Pa_GetDeviceInfo(i)->name;
        out.push_back(DeviceInfo{name, false, name});
    }
    return out;
}

std::optional<DeviceRoute> route(const std::string& id, bool output) {
    if (id.empty()) {
        const PaDeviceIndex index =
            output ? Pa_GetDefaultOutputDevice() : Pa_GetDefaultInputDevice();
        if (index == paNoDevice) {
            return std::nullopt;
        }
        return DeviceRoute{index, ""};
    }
    // Only a device the server has now is opened through the plugin: a stored name that is gone
    // must fall back, not reach the plugin as whatever it says.
    if (alsaReachesServer()) {
        const SoundServerDevices server = querySoundServer();
        const auto& devices = output ? server.sinks : server.sources;
        const bool present = std::any_of(devices.begin(), devices.end(),
                                         [&](const ServerDevice& d) { return d.name == id; });
        if (present) {
            if (auto alsa = serverDeviceAlsaName(id)) {
                // Index -1 marks a route opened by the ALSA name rather than by a PortAudio index.
                return DeviceRoute{-1, std::move(*alsa)};
            }
        }
    }
    // Reached also when the server lacks the name or the name cannot be quoted.
    for (const PaDeviceIndex i : portAudioDevices(output)) {
        if (id == Pa_GetDeviceInfo(i)->name) {
            return DeviceRoute{i, ""};
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<DeviceInfo> listOutputDevices() {
    return listDevices(true);
}

std::vector<DeviceInfo> listInputDevices() {
    return listDevices(false);
}

std::optional<DeviceRoute> routeToOutput(const std::string& id) {
    return route(id, true);
}

std::optional<DeviceRoute> routeToInput(const std::string& id) {
    return route(id, false);
}

std::optional<std::string> serverDeviceAlsaName(const std::string& serverName) {
    if (serverName.empty()) {
        return std::nullopt;
    }
    for (const char c : serverName) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x80 and up pass, so UTF-8 names survive. For example, "hdmi.1" becomes
        // pulse:DEVICE="hdmi.1".
        if (c == '"' || c == '\\' || c == '\'' || byte < 0x20 || byte == 0x7F) {
            return std::nullopt;
        }
    }
    return "pulse:DEVICE=\"" + serverName + "\"";
}

}  // namespace noctiva::audio
