#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace noctiva::audio {

// Handles of channels and effects. 0 is "none"; a freed handle is never valid again.
using ChannelId = std::uint32_t;
using EffectId = std::uint32_t;

enum class Backend {
    PortAudio,  // a real output (and input) device
    Null,       // runs in real time on its own thread, makes no sound
    Offline,    // no thread: render() produces frames on request, deterministic
};

// The sample format a stream decodes to (the "Resolution" setting). 8 and 16 bits really
// quantise what is played.
enum class SampleFormat { Int8, Int16, Float32 };

struct StreamFlags {
    SampleFormat format = SampleFormat::Int16;
    // A decode-only stream is never played: it is read with readDecoded (probing, analysis).
    bool decodeOnly = false;
};

enum class ChannelState { Stopped, Playing, Paused };

// Volume curve for channel and master volumes 0..100.
//  Linear:      gain = v / 100.
//  Logarithmic: gain = 10^((v - 100) * 0.6 / 20), i.e. 0.6 dB a step, -59.4 dB at 1;
//               0 is silence in both curves.
enum class VolumeCurve { Linear, Logarithmic };

// The device buffer the library opens with unless told otherwise, and the largest it takes.
inline constexpr int kDefaultOutputLatencyMs = 200;
inline constexpr int kMaxOutputLatencyMs = 1000;

struct DeviceSettings {
    Backend backend = Backend::PortAudio;
    // 0 = no sound (the null backend), 1 = the output DeviceChoice names, 2.. = PortAudio's
    // own output devices in its order (2 the first).
    int device = 1;
    int sampleRate = 44100;
    // The device's own output latency (its buffer), separate from the decode-ahead buffer. Sized
    // for broadcast by default: transitions are placed on the sample clock, so only the
    // operator's immediate actions wait for it, and a loaded machine does not underrun it.
    int outputLatencyMs = kDefaultOutputLatencyMs;
};

// The devices chosen by name, each by its DeviceInfo::id.
struct DeviceChoice {
    // With DeviceSettings::device 1: the output; "" is the system default.
    std::string outputId;
    // The line input's capture device; "" lets the line input find its own.
    std::string inputId;
};

struct DeviceInfo {
    std::string name;  // as the sound server (or the sound card) shows it
    bool isDefault = false;
    // What a setting keeps to find the device again: the server's or ALSA's own name; "" for
    // the system default.
    std::string id;
};

// The decoded format of a stream: positions and lengths are bytes of this format.
struct StreamFormat {
    int sampleRate = 0;
    int channels = 0;
    SampleFormat format = SampleFormat::Int16;
    int bytesPerFrame() const {
        const int bytes = format == SampleFormat::Int8 ? 1 : format == SampleFormat::Int16 ? 2 : 4;
        return bytes * channels;
    }
};

struct Attributes {
    int frequency = 0;  // Hz
    int volume = 100;   // 0..100
    int pan = 0;        // -100..100
};

// Attribute values that leave an attribute unchanged.
inline constexpr int kKeepFrequency = -1;
inline constexpr int kKeepVolume = -1;
inline constexpr int kKeepPan = -101;

// Fills a user stream: called on the audio thread with interleaved float frames at the user
// stream's rate and channel count; it must return at once (no waiting, no allocation). The
// return value is the number of frames written; fewer than asked ends the stream.
using UserStreamProc = std::function<std::size_t(float* interleaved, std::size_t frames)>;

// Recording inputs, as a sound card exposes them.
enum class InputType {
    Undefined,
    Digital,
    Line,
    Microphone,
    Synth,
    CD,
    Phone,
    Speaker,
    Wave,
    Aux,
    Analog
};

struct InputInfo {
    std::string name;
    InputType type = InputType::Undefined;
    bool enabled = false;
    int volume = 100;  // 0..100; capture devices here are taken at their full level
};

}  // namespace noctiva::audio
