#pragma once

#include <string>

#include "broadcast/air_outputs.hpp"
#include "cli/playout_options.hpp"

namespace noctiva::cli {

// The stream and the logger a command runs: for play, those switched on in the data folder's
// "system.ini" with the command line's options on top; for render, only a --logger. Returns an
// empty text or what is wrong (exit code 2).
std::string AirOutputsFor(const PlayoutCommandOptions& options, const std::string& dataFolder,
                          PlayoutCommand command, broadcast::AirOutputSettings& out);

// After the outputs are closed: says on standard error, once, when the logger missed some of the
// air ("noctiva-cli <command>: the air logger's record is incomplete: ..."); false then, since
// the command did not do all it was asked.
bool ReportLoggerRecord(const char* command, const broadcast::AirOutputsStatus& status,
                        int sampleRate);

}  // namespace noctiva::cli
