#include "config/broadcast_settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

std::string ReadStreamPassword(const std::string& path) {
    std::string content;
    if (!base::readWholeFile(path, content)) {
        return {};
    }
    const std::size_t end = content.find_first_of("\r\n");
    return end == std::string::npos ? content : content.substr(0, end);
}

bool WriteStreamPassword(const std::string& path, const std::string& password) {
    const std::string temp = path + ".new";
    ::unlink(temp.c_str());
    // Created 0600 from the start: there is no moment at which another user could read it.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const std::string content = password + "\n";
    bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ok = ::fchmod(fd, 0600) == 0 && ok;
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace noctiva::config
