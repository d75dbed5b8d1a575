/*
 * Captures 16-bit stereo line input through PortAudio into a ring that the reader drains without
 * blocking. The constructor lists the capture devices, or a single offline "Line in" input.
 * setInputEnabled picks the input that start() falls back to when the configured device id cannot
 * be opened. openAndStart is the only path that opens a stream, and the callback hands every
 * buffer to onCaptured. stop() and switchDevice() close the current stream before another opens,
 * so the ring only ever has one writer.
 */
#include "audio/recorder.hpp"

#include <portaudio.h>

#include <pa_linux_alsa.h>

#include "audio/devices.hpp"
#include "audio/thread_priority.hpp"
#include "base/text_paths.hpp"

namespace noctiva::audio {

namespace {

// 44100 * 2 * 4 = 352800 samples; at 48000 Hz stereo the same ring holds about 3.7 seconds.
constexpr std::size_t kRingSamples = std::size_t{44100} * 2 * 4;  // four seconds of stereo

// Substring tests in a fixed order, first match wins: "Mic/Line In" is Line, "Digital Mic" is
// Microphone, and any name containing "cd" is CD.
InputType guessType(const std::string& name) {
    const std::string lower = base::asciiLower(name);
    if (lower.find("line") != std::string::npos) {
        return InputType::Line;
    }
    if (lower.find("mic") != std::string::npos) {
        return InputType::Microphone;
    }
    if (lower.find("spdif") != std::string::npos || lower.find("digital") != std::string::npos) {
        return InputType::Digital;
    }
    if (lower.find("aux") != std::string::npos) {
        return InputType::Aux;
    }
    if (lower.find("cd") != std::string::npos) {
        return InputType::CD;
    }
    return InputType::Undefined;
}

}  // namespace

Recorder::Recorder(bool realDevice, std::string deviceId)
    : realDevice_(realDevice), wanted_(std::move(deviceId)), ring_(kRingSamples) {
    // Offline there is no library and no device list, so start() only sets the flag and feed()
    // supplies the samples.
    if (!realDevice_) {
        inputs_.push_back(InputInfo{"Line in", InputType::Line, false});
        return;
    }
    library_ = std::make_unique<PortAudioLibrary>();
    // When PortAudio fails to initialise, inputs_ stays empty and start() returns false.
    if (!library_->ok()) {
        return;
    }
    const PaDeviceIndex count = Pa_GetDeviceCount();
    // inputs_ and deviceIndexes_ grow together, so input i captures from deviceIndexes_[i].
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info != nullptr && info->maxInputChannels > 0) {
            const std::string name = info->name != nullptr ? info->name : "";
            inputs_.push_back(InputInfo{name, guessType(name), false});
            deviceIndexes_.push_back(i);
        }
    }
}

Recorder::~Recorder() {
    stop();
}

std::vector<InputInfo> Recorder::inputs() const {
    return inputs_;
}

bool Recorder::setInputEnabled(int input, bool enabled) {
    if (input < 0 || static_cast<std::size_t>(input) >= inputs_.size()) {
        return false;
    }
    inputs_[static_cast<std::size_t>(input)].enabled = enabled;
    // Enabling makes this input the chosen one, replacing any earlier choice; disabling clears the
    // choice only if this input held it, and other inputs' flags are left as they are.
    if (enabled) {
        chosen_ = input;
    } else if (chosen_ == input) {
        chosen_ = -1;
    }
    return true;
}

namespace {

int captureCallback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                    PaStreamCallbackFlags, void* user) {
    // Two interleaved samples per frame; a null input buffer is skipped.
    if (input != nullptr) {
        static_cast<Recorder*>(user)->onCaptured(static_cast<const std::int16_t*>(input),
                                                 frames * 2);
    }
    return paContinue;
}

}  // namespace

bool Recorder::start(int sampleRate) {
    if (capturing_) {
        return true;
    }
    if (!realDevice_) {
        capturing_ = true;
        return true;
    }
    if (!library_ || !library_->ok()) {
        return false;
    }
    // The device chosen in the settings first; when it is gone, the input the line input found.
    if (!wanted_.empty()) {
        // Only this path sets inUse_, so after a fallback deviceId() stays "".
        if (const auto route = routeToInput(wanted_); route && openAndStart(*route, sampleRate)) {
            inUse_ = wanted_;
            return true;
        }
    }
    // Fallback: the chosen input's device, else the host's default input.
    PaDeviceIndex device = Pa_GetDefaultInputDevice();
    if (chosen_ >= 0) {
        device = deviceIndexes_[static_cast<std::size_t>(chosen_)];
    }
    if (device == paNoDevice) {
        return false;
    }
    return openAndStart(DeviceRoute{device, ""}, sampleRate);
}

bool Recorder::openAndStart(const DeviceRoute& route, int sampleRate) {
    PaStreamParameters params{};
    PaAlsaStreamInfo alsa{};
    if (!route.alsaName.empty()) {
        PaAlsa_InitializeStreamInfo(&alsa);
        alsa.deviceString = route.alsaName.c_str();
        params.device = paUseHostApiSpecificDeviceSpecification;
        params.hostApiSpecificStreamInfo = &alsa;
        // A device given by ALSA name has no device info to ask for its latency, so 20 ms is used.
        params.suggestedLatency = 0.02;
    } else {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(route.index);
        params.device = route.index;
        params.suggestedLatency = info != nullptr ? info->defaultLowInputLatency : 0.02;
    }
    params.channelCount = 2;
    params.sampleFormat = paInt16;
    PaStream* stream = nullptr;
    // What the line input captures may be on air: its capture and I/O threads, created by the
    // calls below, run at the output's priority too.
    const InheritedOutputPriority inherited;
    if (Pa_OpenStream(&stream, &params, nullptr, sampleRate, paFramesPerBufferUnspecified, paNoFlag,
                      &captureCallback, this) != paNoError) {
        return false;
    }
    // A stream that opens but will not start is closed here; stream_, capturing_ and rate_ are set
    // only after both steps succeed.
    if (Pa_StartStream(stream) != paNoError) {
        Pa_CloseStream(stream);
        return false;
    }
    stream_ = stream;
    capturing_ = true;
    rate_ = sampleRate;
    return true;
}

void Recorder::closeStream() {
    // Safe to call repeatedly; the null check makes a second call do nothing.
    if (stream_ != nullptr) {
        Pa_StopStream(static_cast<PaStream*>(stream_));
        Pa_CloseStream(static_cast<PaStream*>(stream_));
        stream_ = nullptr;
    }
}

void Recorder::stop() {
    closeStream();
    capturing_ = false;
}

bool Recorder::switchDevice(const std::string& id) {
    // Not capturing, or offline: the id is only kept for the next start(), without checking that
    // it exists.
    if (!capturing_ || !realDevice_) {
        wanted_ = id;
        return true;
    }
    const std::string previous = wanted_;
    const std::optional<DeviceRoute> route = routeToInput(id);
    // An unknown id returns false with the current capture still running.
    if (!route) {
        return false;
    }
    stop();
    wanted_ = id;
    inUse_.clear();
    if (openAndStart(*route, rate_)) {
        inUse_ = id;
        return true;
    }
    // The previous id is restored and start() tries it and then the fallback; false is returned
    // whatever that restart gives.
    wanted_ = previous;
    start(rate_);
    return false;
}

}  // namespace noctiva::audio
