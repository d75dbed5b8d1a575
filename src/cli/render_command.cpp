// noctiva-cli render: a playlist played through the playout core offline, as fast as the
// machine allows, into a WAV file, with every event of the air on standard output.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "automation/offline_driver.hpp"
#include "broadcast/air_outputs.hpp"
#include "cli/air_outputs_setup.hpp"
#include "cli/command.hpp"
#include "cli/float_wav_writer.hpp"
#include "cli/playout_options.hpp"
#include "cli/playout_session.hpp"
#include "cli/stop_signals.hpp"

namespace noctiva::cli {

// Returns 2 for option or air-output errors, the session's own code when Prepare fails, and 1 for
// file, interruption or logger failures. The run order matters: the session is prepared, then the
// WAV is opened, then the driver is attached and the session started.
int runRender(const CommandArgs& args) {
    PlayoutCommandOptions options;
    if (const std::string error = ParsePlayoutOptions(args, PlayoutCommand::Render, options);
        !error.empty()) {
        std::fprintf(stderr, "noctiva-cli render: %s\nusage: noctiva-cli %s\n", error.c_str(),
                     PlayoutUsage(PlayoutCommand::Render).c_str());
        return 2;
    }
    const config::OutputSettings output = PlayoutOutputSettings(options, "render");

    // The render runs on a virtual clock that starts at the given local start time, or at the
    // current system time when none is given.
    base::VirtualClock clock(options.start ? base::fromLocalTime(*options.start)
                                           : std::chrono::system_clock::now());
    automation::VirtualFadeTimer fadeTimer;
    PlayoutSession session(options, output, clock, audio::Backend::Offline, fadeTimer);
    std::string error;
    if (const int code = session.Prepare(error); code != 0) {
        std::fprintf(stderr, "noctiva-cli render: %s\n", error.c_str());
        return code;
    }
    // These are only warnings and the render still runs. Without --max-seconds, maxFrames becomes
    // the largest uint64, so only a signal, a failed write or the air stopping ends the loop.
    if (!options.maxSeconds && session.MayRunForever()) {
        std::fprintf(
            stderr,
            "noctiva-cli render: with shuffle, repeat list or the silence detector restarting the "
            "list the air may never stop; --max-seconds limits the render\n");
    } else if (!options.maxSeconds && session.playout().HasEndlessEntry()) {
        // The line input has no end of its own: the render would run until it is interrupted.
        std::fprintf(stderr,
                     "noctiva-cli render: the list holds the line input (line.in), which plays "
                     "until stopped, so the air may never stop; --max-seconds limits the render\n");
    }

    FloatWavWriter wav;
    if (!wav.Open(options.output, session.SampleRate())) {
        std::fprintf(stderr, "noctiva-cli render: %s\n", wav.Error().c_str());
        return 1;
    }
    broadcast::AirOutputSettings air;
    if (const std::string airError =
            AirOutputsFor(options, session.DataFolder(), PlayoutCommand::Render, air);
        !airError.empty()) {
        std::fprintf(stderr, "noctiva-cli render: %s\n", airError.c_str());
        return 2;
    }
    std::unique_ptr<broadcast::AirOutputs> outputs;
    // The air outputs exist only when a logger is configured. anchor ties the current sample-clock
    // position to the virtual clock's wall time.
    if (air.logger) {
        // The logger's hours follow the render's own clock: frame 0 is the start time.
        outputs =
            std::make_unique<broadcast::AirOutputs>(session.context().Audio(), clock, air, false);
        outputs->anchor(session.context().Audio().sampleClock(), clock.wallNow());
    }
    automation::OfflineDriver driver(session.context(), clock, fadeTimer);
    driver.Attach(session.playout());
    // Constructed before Start, so a SIGINT or SIGTERM during the run is counted instead of ending
    // the process; the old handlers come back when runRender returns.
    const StopSignals signals;
    session.Start();

    // For example, --max-seconds 2.5 at 48000 Hz gives llround(120000.0), which is 120000 frames.
    const std::uint64_t maxFrames =
        options.maxSeconds
            ? static_cast<std::uint64_t>(std::llround(*options.maxSeconds * session.SampleRate()))
            : std::numeric_limits<std::uint64_t>::max();
    // Latches to false at the first failed Write. Later blocks are then not written, and the stop
    // predicate sees it and ends the run.
    bool written = true;
    driver.Run(
        maxFrames,
        [&](const float* stereo, std::size_t frames) {
            if (written) {
                written = wav.Write(stereo, frames);
            }
            if (outputs) {
                outputs->pump();
            }
        },
        [&] { return !written || signals.Count() > 0 || session.AirStoppedForGood(); });

    // A write failure is checked before an interruption. An interrupted render abandons the file
    // so that no partial WAV is left.
    if (!written) {
        std::fprintf(stderr, "noctiva-cli render: %s\n", wav.Error().c_str());
        return 1;
    }
    if (signals.Count() > 0) {
        wav.Abandon();
        std::fprintf(stderr, "noctiva-cli render: interrupted; '%s' was not written\n",
                     options.output.c_str());
        return 1;
    }
    bool recorded = true;
    if (outputs) {
        outputs->close();
        // A logger failure does not stop the WAV from being finished; it only turns the exit code
        // to 1.
        recorded = ReportLoggerRecord("render", outputs->status(), session.SampleRate());
    }
    if (!wav.Finish()) {
        std::fprintf(stderr, "noctiva-cli render: %s\n", wav.Error().c_str());
        return 1;
    }
    return recorded ? 0 : 1;
}

}  // namespace noctiva::cli
