#pragma once

#include <cstdint>
#include <string>

#include "base/user_messages.hpp"

namespace noctiva::config {

// Streaming to an Icecast server, section "Streaming" of "system.ini". Off by default. The
// password is not here: it lives in a file of its own readable only by the user.
struct StreamingSettings {
    bool Enabled = false;
    std::string Host = "localhost";
    std::int32_t Port = 8000;
    std::string Mount = "/live";
    std::string User = "source";
    std::string Codec = "mp3";   // mp3, vorbis or opus
    std::int32_t Bitrate = 128;  // kbit/s
    std::string Name;            // the station's name on the server
    bool Tls = false;            // ask for an encrypted connection

    bool operator==(const StreamingSettings&) const = default;
};

// The air logger, section "Logger": one file per hour in "Logger/" of the data folder.
struct LoggerSettings {
    bool Enabled = false;
    std::string Codec = "vorbis";  // vorbis or mp3
    std::int32_t Bitrate = 128;
    std::int32_t KeepDays = 31;  // 0 keeps every file

    bool operator==(const LoggerSettings&) const = default;
};

StreamingSettings ReadStreamingSettings(const std::string& systemIni);
LoggerSettings ReadLoggerSettings(const std::string& systemIni);
// Write their own sections, keeping every other key of the file; a failure shows "Unable to
// write to <path>" and returns false, the old file intact.
bool WriteStreamingSettings(const std::string& systemIni, const StreamingSettings& settings,
                            base::UserMessages& messages);
bool WriteLoggerSettings(const std::string& systemIni, const LoggerSettings& settings,
                         base::UserMessages& messages);

// The stream's password file in the data folder (which ends in "/").
std::string streamPasswordPath(const std::string& dataFolder);
// Reads the password (the file's first line); empty when there is none.
std::string ReadStreamPassword(const std::string& path);
// Writes the password into a file created readable and writable by the user only (mode 0600,
// also when it replaces an older file), in one step; false when that fails.
bool WriteStreamPassword(const std::string& path, const std::string& password);

}  // namespace noctiva::config
