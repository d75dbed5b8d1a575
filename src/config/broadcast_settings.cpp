/*
 * Reads and writes the Streaming and Logger sections of system.ini and keeps the stream password
 * in a file of its own. The readers start from a default-built settings record and pass each field
 * as the fallback, so a missing key or file leaves that default. The writers set only their own
 * keys through UpdateIniFile, which does the writing and reports a failure.
 */
#include "config/broadcast_settings.hpp"

#include "base/atomic_file.hpp"
#include "config/ini_file.hpp"
#include "config/ini_update.hpp"

namespace noctiva::config {

namespace {

constexpr const char* kStreaming = "Streaming";
constexpr const char* kLogger = "Logger";

}  // namespace

StreamingSettings ReadStreamingSettings(const std::string& systemIni) {
    IniFile ini;
    ini.load(systemIni);
    StreamingSettings s;
    // Each key's fallback is the field's current value, so for example a file without Port gives
    // 8000.
    s.Enabled = ini.readBool(kStreaming, "Enabled", s.Enabled);
    s.Host = ini.readString(kStreaming, "Host", s.Host);
    s.Port = ini.readInteger(kStreaming, "Port", s.Port);
    s.Mount = ini.readString(kStreaming, "Mount", s.Mount);
    s.User = ini.readString(kStreaming, "User", s.User);
    s.Codec = ini.readString(kStreaming, "Codec", s.Codec);
    s.Bitrate = ini.readInteger(kStreaming, "Bitrate", s.Bitrate);
    s.Name = ini.readString(kStreaming, "Name", s.Name);
    s.Tls = ini.readBool(kStreaming, "Tls", s.Tls);
    return s;
}

LoggerSettings ReadLoggerSettings(const std::string& systemIni) {
    IniFile ini;
    ini.load(systemIni);
    LoggerSettings s;
    s.Enabled = ini.readBool(kLogger, "Enabled", s.Enabled);
    s.Codec = ini.readString(kLogger, "Codec", s.Codec);
    s.Bitrate = ini.readInteger(kLogger, "Bitrate", s.Bitrate);
    s.KeepDays = ini.readInteger(kLogger, "KeepDays", s.KeepDays);
    return s;
}

bool WriteStreamingSettings(const std::string& systemIni, const StreamingSettings& s,
                            base::UserMessages& messages) {
    // The lambda only sets this section's keys; keeping the other keys, writing the file and
    // reporting a failure are left to UpdateIniFile.
    return UpdateIniFile(systemIni, messages, [&](IniFile& ini) {
        ini.writeBool(kStreaming, "Enabled", s.Enabled);
        ini.writeString(kStreaming, "Host", s.Host);
        ini.writeInteger(kStreaming, "Port", s.Port);
        ini.writeString(kStreaming, "Mount", s.Mount);
        ini.writeString(kStreaming, "User", s.User);
        ini.writeString(kStreaming, "Codec", s.Codec);
        ini.writeInteger(kStreaming, "Bitrate", s.Bitrate);
        ini.writeString(kStreaming, "Name", s.Name);
        ini.writeBool(kStreaming, "Tls", s.Tls);
    });
}

bool WriteLoggerSettings(const std::string& systemIni, const LoggerSettings& s,
                         base::UserMessages& messages) {
    // Same pattern as the streaming section; KeepDays is written as stored, 0 included.
    return UpdateIniFile(systemIni, messages, [&](IniFile& ini) {
        ini.writeBool(kLogger, "Enabled", s.Enabled);
        ini.writeString(kLogger, "Codec", s.Codec);
        ini.writeInteger(kLogger, "Bitrate", s.Bitrate);
        ini.writeInteger(kLogger, "KeepDays", s.KeepDays);
    });
}

std::string streamPasswordPath(const std::string& dataFolder) {
    return dataFolder + "stream.key";
}

// A missing or unreadable file gives an empty password, the same as an empty file.
std::string ReadStreamPassword(const std::string& path) {
    std::string content;
    if (!base::readWholeFile(path, content)) {
        return {};
    }
    // Only the first line counts: "abc\r\n" and "abc\n" both give "abc", which undoes the newline
    // WriteStreamPassword appends.
    const std::size_t end = content.find_first_of("\r\n");
    return end == std::string::npos ? content : content.substr(0, end);
}

bool WriteStreamPassword(const std::string& path, const std::string& password) {
    // Owner-only from the start: there is no moment at which another user could read it.
    return base::writeFileAtomically(path, password + "\n", base::FileMode::Private).ok();
}

}  // namespace noctiva::config
