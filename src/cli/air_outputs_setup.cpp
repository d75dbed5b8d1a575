/*
 * Builds the stream and logger settings a command runs from the stored configuration and the
 * command-line options, and afterwards reports when the logger lost part of the air. AirOutputsFor
 * lays the options over what is read from the data folder's ini and password file. It then hands
 * each enabled output to its converter, whose error text stops the command.
 */
#include "cli/air_outputs_setup.hpp"

#include <cstdio>

#include "base/atomic_file.hpp"
#include "broadcast/air_output_config.hpp"
#include "config/broadcast_settings.hpp"
#include "config/output_settings.hpp"

namespace noctiva::cli {

std::string AirOutputsFor(const PlayoutCommandOptions& options, const std::string& dataFolder,
                          PlayoutCommand command, broadcast::AirOutputSettings& out) {
    out = {};
    const bool play = command == PlayoutCommand::Play;
    const std::string ini = config::systemIniPath(dataFolder);
    // The stream is set up only for play, and not when noStream is set.
    if (play && !options.noStream) {
        config::StreamingSettings stored = config::ReadStreamingSettings(ini);
        std::string password = config::ReadStreamPassword(config::streamPasswordPath(dataFolder));
        broadcast::StreamSettings fromUrl;
        if (!options.streamUrl.empty()) {
            // A stream URL switches the stream on and replaces host, port, mount, user and
            // encryption. The password still comes from the stored file or the password-file
            // option.
            broadcast::parseStreamUrl(options.streamUrl, fromUrl);
            stored.Enabled = true;
            stored.Host = fromUrl.host;
            stored.Port = fromUrl.port;
            stored.Mount = fromUrl.mount;
            stored.User = fromUrl.user;
            stored.Tls = fromUrl.tls;
        }
        if (!options.streamPasswordFile.empty()) {
            std::string content;
            // The file is read here only to report an unreadable one by name; the password itself
            // comes from ReadStreamPassword.
            if (!base::readWholeFile(options.streamPasswordFile, content)) {
                return "cannot read the password file '" + options.streamPasswordFile + "'";
            }
            password = config::ReadStreamPassword(options.streamPasswordFile);
        }
        if (!options.streamCodec.empty()) {
            stored.Codec = options.streamCodec;
        }
        if (options.streamBitrate) {
            stored.Bitrate = *options.streamBitrate;
        }
        if (stored.Enabled) {
            broadcast::StreamSettings stream;
            if (std::string error = broadcast::streamFromConfig(stored, password, stream);
                !error.empty()) {
                return error;
            }
            out.stream = stream;
        }
    }
    if (!options.noLogger) {
        config::LoggerSettings stored =
            play ? config::ReadLoggerSettings(ini) : config::LoggerSettings{};
        if (!options.loggerFolder.empty()) {
            stored.Enabled = true;
        }
        if (!options.loggerCodec.empty()) {
            stored.Codec = options.loggerCodec;
        }
        if (options.loggerKeepDays) {
            stored.KeepDays = *options.loggerKeepDays;
        }
        if (stored.Enabled) {
            broadcast::LoggerSettings logger;
            if (std::string error = broadcast::loggerFromConfig(stored, dataFolder, logger);
                !error.empty()) {
                return error;
            }
            if (!options.loggerFolder.empty()) {
                logger.folder = options.loggerFolder;
                // Ensures a trailing slash; for example "/srv/air" becomes "/srv/air/".
                if (logger.folder.back() != '/') {
                    logger.folder += '/';
                }
            }
            out.logger = logger;
        }
    }
    return {};
}

bool ReportLoggerRecord(const char* command, const broadcast::AirOutputsStatus& status,
                        int sampleRate) {
    if (!status.logging || status.loggerFailure.empty()) {
        return true;
    }
    // Divides the lost frames by the sample rate; for example, 88200 frames at 44100 Hz give 2.0
    // s. 44100 is used when the rate is not positive.
    const double seconds =
        static_cast<double>(status.loggerLostFrames) / (sampleRate > 0 ? sampleRate : 44100);
    std::fprintf(stderr,
                 "noctiva-cli %s: the air logger's record is incomplete: %.1f s of the air not "
                 "written (first: %s)\n",
                 command, seconds, status.loggerFailure.c_str());
    return false;
}

}  // namespace noctiva::cli
