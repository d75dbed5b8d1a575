#pragma once

#include <string>

#include "broadcast/air_outputs.hpp"
#include "config/broadcast_settings.hpp"

namespace noctiva::broadcast {

// The stream as "system.ini" and the password file describe it; an empty text or what is wrong
// (an unknown codec, a port or bit rate out of range, no password).
std::string streamFromConfig(const config::StreamingSettings& stored, const std::string& password,
                             StreamSettings& out);
// The logger, writing into "Logger/" of the data folder (which ends in "/").
std::string loggerFromConfig(const config::LoggerSettings& stored, const std::string& dataFolder,
                             LoggerSettings& out);

// The outputs switched on in the data folder's "system.ini"; `error` says why one that is on
// cannot run (it is left off then).
AirOutputSettings airOutputsFromDataFolder(const std::string& dataFolder, std::string& error);

}  // namespace noctiva::broadcast
