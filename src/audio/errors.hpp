#pragma once

namespace noctiva::audio {

// Error codes of the audio library. Every call sets the system's last error: Ok after success,
// one of these after a failure. The numbers are stable: decks keep them and logs show them.
enum class ErrorCode : int {
    Ok = 0,
    NotInitialised = 1,  // the device was not initialised (or was freed)
    AlreadyInitialised = 2,
    NoDevice = 3,         // no such device, or the backend could not open it
    DeviceFormat = 4,     // the device refused the sample rate or channel layout
    FileNotFound = 5,     // missing file or CD device / image
    FileRead = 6,         // the file exists but cannot be read (permissions, I/O error)
    UnknownFormat = 7,    // not audio, empty, or a format we cannot demux
    Codec = 8,            // the container is known but its codec is not available
    BadHandle = 9,        // no such channel or effect (also a stale handle of a freed one)
    NotPlayable = 10,     // a decode-only stream was asked to play, or a playing one to decode
    Position = 11,        // a position outside the stream
    Parameter = 12,       // an argument out of its range
    NoMoreChannels = 13,  // the channel or effect table is full
    NotAvailable = 14,    // the operation is not available on this channel or backend
    EffectType = 15,      // a record of another effect type
    NoInput = 16,         // no such recording input, or no recording device
};

const char* errorName(ErrorCode code);

}  // namespace noctiva::audio
