/*
 * Turns each error code into a short lower-case text for messages and logs. Any value outside the
 * enumeration, such as an integer cast from a stored number, gets a generic text instead.
 */
#include "audio/errors.hpp"

namespace noctiva::audio {

const char* errorName(ErrorCode code) {
    switch (code) {
        case ErrorCode::Ok:
            return "ok";
        case ErrorCode::NotInitialised:
            return "not initialised";
        case ErrorCode::AlreadyInitialised:
            return "already initialised";
        case ErrorCode::NoDevice:
            return "no device";
        case ErrorCode::DeviceFormat:
            return "device format refused";
        case ErrorCode::FileNotFound:
            return "file not found";
        case ErrorCode::FileRead:
            return "file cannot be read";
        case ErrorCode::UnknownFormat:
            return "unknown format";
        case ErrorCode::Codec:
            return "codec not available";
        case ErrorCode::BadHandle:
            return "bad handle";
        case ErrorCode::NotPlayable:
            return "not playable";
        case ErrorCode::Position:
            return "position out of range";
        case ErrorCode::Parameter:
            return "bad parameter";
        case ErrorCode::NoMoreChannels:
            return "no free channel";
        case ErrorCode::NotAvailable:
            return "not available";
        case ErrorCode::EffectType:
            return "wrong effect type";
        case ErrorCode::NoInput:
            return "no recording input";
    }
    // The switch has no default, so every listed code returns above it; only values that match no
    // enumerator reach this line.
    return "unknown error";
}

}  // namespace noctiva::audio
