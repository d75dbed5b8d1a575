// noctiva-cli play: the playout core on the real output device in real time, without a window.
// The 50 ms main tick runs from a loop on absolute deadlines; SIGINT or SIGTERM runs Stop with
// its fade and the program ends once the air is silent (a second signal ends it at once).
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "automation/fade_timer.hpp"
#include "broadcast/air_outputs.hpp"
#include "cli/air_outputs_setup.hpp"
#include "cli/command.hpp"
#include "cli/playout_options.hpp"
#include "cli/playout_session.hpp"
#include "cli/stop_signals.hpp"
#include "engine/output_setup.hpp"

namespace noctiva::cli {

namespace {

constexpr auto kTick = std::chrono::milliseconds(50);
constexpr auto kFirstTick = std::chrono::milliseconds(100);

}  // namespace

int runPlay(const CommandArgs& args) {
    PlayoutCommandOptions options;
    if (const std::string error = ParsePlayoutOptions(args, PlayoutCommand::Play, options);
        !error.empty()) {
        std::fprintf(stderr, "noctiva-cli play: %s\nusage: noctiva-cli %s\n", error.c_str(),
                     PlayoutUsage(PlayoutCommand::Play).c_str());
        return 2;
    }
    const config::OutputSettings output = PlayoutOutputSettings(options, "play");

    const base::RealClock clock;
    automation::ThreadFadeTimer fadeTimer;
    PlayoutSession session(options, output, clock, audio::Backend::PortAudio, fadeTimer);
    std::string error;
    if (const int code = session.Prepare(error); code != 0) {
        std::fprintf(stderr, "noctiva-cli play: %s\n", error.c_str());
        return code;
    }
    engine::ApplyOutputSettings(output, session.context().Audio());

    broadcast::AirOutputSettings air;
    if (const std::string airError =
            AirOutputsFor(options, session.DataFolder(), PlayoutCommand::Play, air);
        !airError.empty()) {
        std::fprintf(stderr, "noctiva-cli play: %s\n", airError.c_str());
        return 2;
    }
    std::unique_ptr<broadcast::AirOutputs> outputs;
    if (air.stream || air.logger) {
        outputs =
            std::make_unique<broadcast::AirOutputs>(session.context().Audio(), clock, air, true);
        session.SetOnAirListener([&outputs](const std::string& text) {
            std::string artist;
            std::string title;
            broadcast::splitOnAirText(text, artist, title);
            outputs->setTitle(artist, title);
        });
    }
    std::string airStatus;

    const StopSignals signals;
    session.Start();
    bool stopping = false;
    auto next = std::chrono::steady_clock::now() + kFirstTick;
    for (;;) {
        std::this_thread::sleep_until(next);
        // Deadlines stay on the 50 ms grid; after a stall the ticks that were missed are not
        // made up in a burst.
        next += kTick;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) {
            next = now + kTick;
        }
        if (signals.Count() > 1) {
            break;
        }
        if (signals.Count() == 1 && !stopping) {
            stopping = true;
            session.playout().aStop();
        }
        // Once stopping, the core is left to its fade: a tick could still see the fading track
        // reach its end and move on to the next entry, which is not what the operator asked.
        if (!stopping) {
            session.playout().tick();
        }
        if (outputs) {
            // A change of the stream's or the logger's state, once, on standard error.
            if (std::string text = broadcast::statusText(outputs->status()); text != airStatus) {
                airStatus = std::move(text);
                std::fprintf(stderr, "noctiva-cli play: %s\n", airStatus.c_str());
            }
        }
        if (stopping ? session.AirSilent() : session.AirStoppedForGood()) {
            // What was mixed last is still on its way to the speaker.
            const int latency = session.context().Audio().outputLatencyFrames();
            std::this_thread::sleep_for(
                std::chrono::milliseconds(20 + latency * 1000LL / session.SampleRate()));
            break;
        }
    }
    if (outputs) {
        outputs->close();
        if (!ReportLoggerRecord("play", outputs->status(), session.SampleRate())) {
            return 1;
        }
    }
    return 0;
}

}  // namespace noctiva::cli
