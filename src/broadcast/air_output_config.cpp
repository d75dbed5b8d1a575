/*
 * Turns the stored streaming and logger settings into the broadcast layer's settings, checking
 * each value first. airOutputsFromDataFolder reads both sections from the data folder's system.ini
 * and the stream password file. It keeps each enabled output whose check passes and gathers the
 * messages of those that fail.
 */
#include "broadcast/air_output_config.hpp"

#include "config/output_settings.hpp"

namespace noctiva::broadcast {

namespace {

bool bitrateFits(int kbps) {
    return kbps >= 32 && kbps <= 320;
}

}  // namespace

std::string streamFromConfig(const config::StreamingSettings& stored, const std::string& password,
                             StreamSettings& out) {
    // After a failed check, only the codec may differ from the defaults, because every other field
    // is written after all checks pass.
    out = StreamSettings{};
    if (!codecFromName(stored.Codec, out.codec)) {
        return "Streaming: unknown codec '" + stored.Codec + "' (mp3, vorbis or opus)";
    }
    if (stored.Host.empty()) {
        return "Streaming: no server given";
    }
    if (stored.Port < 1 || stored.Port > 65535) {
        return "Streaming: the port must be 1 to 65535";
    }
    if (!bitrateFits(stored.Bitrate)) {
        return "Streaming: the bit rate must be 32 to 320 kbit/s";
    }
    if (password.empty()) {
        return "Streaming: no password set";
    }
    out.host = stored.Host;
    out.port = stored.Port;
    // A mount without a leading slash gets one: "live" becomes "/live", and an empty mount becomes
    // "/".
    out.mount = stored.Mount.empty() || stored.Mount[0] != '/' ? "/" + stored.Mount : stored.Mount;
    out.user = stored.User.empty() ? "source" : stored.User;
    out.password = password;
    out.bitrateKbps = stored.Bitrate;
    out.name = stored.Name;
    out.tls = stored.Tls;
    return {};
}

std::string loggerFromConfig(const config::LoggerSettings& stored, const std::string& dataFolder,
                             LoggerSettings& out) {
    out = LoggerSettings{};
    // codecFromName accepts opus, but it is refused here, so the logger takes only vorbis or mp3.
    if (!codecFromName(stored.Codec, out.codec) || out.codec == Codec::Opus) {
        return "Logger: unknown format '" + stored.Codec + "' (vorbis or mp3)";
    }
    if (!bitrateFits(stored.Bitrate)) {
        return "Logger: the bit rate must be 32 to 320 kbit/s";
    }
    if (stored.KeepDays < 0) {
        return "Logger: the days kept cannot be negative";
    }
    // Given a dataFolder that ends in "/", the result keeps LoggerSettings' rule that the folder
    // ends in "/".
    out.folder = dataFolder + "Logger/";
    out.bitrateKbps = stored.Bitrate;
    out.keepDays = stored.KeepDays;
    return {};
}

AirOutputSettings airOutputsFromDataFolder(const std::string& dataFolder, std::string& error) {
    AirOutputSettings settings;
    error.clear();
    const std::string ini = config::systemIniPath(dataFolder);
    if (const config::StreamingSettings stream = config::ReadStreamingSettings(ini);
        stream.Enabled) {
        StreamSettings s;
        const std::string password =
            config::ReadStreamPassword(config::streamPasswordPath(dataFolder));
        // A failed check leaves settings.stream empty, so that output stays off while the logger
        // is still tried.
        if (std::string e = streamFromConfig(stream, password, s); e.empty()) {
            settings.stream = s;
        } else {
            error = e;
        }
    }
    if (const config::LoggerSettings logger = config::ReadLoggerSettings(ini); logger.Enabled) {
        LoggerSettings l;
        if (std::string e = loggerFromConfig(logger, dataFolder, l); e.empty()) {
            settings.logger = l;
        } else {
            // Messages are joined with "; " so both failures reach the caller, as in "Streaming:
            // no password set; Logger: the days kept cannot be negative".
            error += (error.empty() ? "" : "; ") + e;
        }
    }
    return settings;
}

}  // namespace noctiva::broadcast
