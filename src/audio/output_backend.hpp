#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_types.hpp"
#include "audio/errors.hpp"

namespace noctiva::audio {

class Mixer;

// Drives the mixer in real time: a sound device's callback, or a timed thread that discards.
class OutputBackend {
  public:
    virtual ~OutputBackend() = default;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // Frames between a frame being mixed and it being heard.
    virtual int latencyFrames() const = 0;
    // The kernel's id of the thread that mixes, once it has mixed; 0 before.
    virtual pid_t threadId() const = 0;
};

// device: 1 = the output device with this id ("" the system default, see devices.hpp),
// 2.. = PortAudio's own output devices in its order. Null when it cannot be opened (error says
// why); the stream is opened but not started.
std::unique_ptr<OutputBackend> openPortAudioOutput(Mixer& mixer, int device, const std::string& id,
                                                   int sampleRate, int latencyMs, ErrorCode& error);
std::unique_ptr<OutputBackend> openNullOutput(Mixer& mixer, int sampleRate, int latencyMs);

}  // namespace noctiva::audio
