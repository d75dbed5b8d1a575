/*
 * Runs parecord against a sink's monitor for the lifetime of a MonitorRecording, and measures
 * recordings read back with readWav: soundSpan finds where the left channel is loud, and quietRuns
 * looks for near-silent stretches between those bounds.
 */
#include "support/monitor_recording.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>

extern char** environ;

namespace noctiva::test {

MonitorRecording::MonitorRecording(const std::string& path, int rate, const std::string& sink,
                                   int latencyMs) {
    std::vector<std::string> argv = {"parecord",
                                     "--device=" + sink + ".monitor",
                                     "--rate=" + std::to_string(rate),
                                     "--channels=2",
                                     "--format=s16le",
                                     "--file-format=wav",
                                     path};
    if (latencyMs > 0) {
        argv.insert(argv.begin() + 1, "--latency-msec=" + std::to_string(latencyMs));
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    // Without file actions the child shares the test's stdout and stderr; a failed start leaves
    // pid_ at -1, so running() is false and stop() does nothing.
    if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        pid_ = -1;
    }
}

MonitorRecording::~MonitorRecording() {
    stop();
}

void MonitorRecording::stop() {
    if (pid_ > 0) {
        // parecord finishes the WAV header on SIGINT.
        ::kill(pid_, SIGINT);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Reset so a second stop, or the destructor after stop, signals nothing.
        pid_ = -1;
    }
}

SoundSpan soundSpan(const WavData& wav) {
    SoundSpan span{wav.frames(), 0};
    const auto channels = static_cast<std::size_t>(wav.channels);
    for (std::size_t i = 0; i < wav.frames(); ++i) {
        // Only the left sample of each frame is looked at.
        if (std::fabs(wav.samples[i * channels]) >= 0.05f) {
            span.begin = std::min(span.begin, i);
            span.end = i;
        }
    }
    return span;
}

std::vector<QuietRun> quietRuns(const WavData& wav, std::size_t minFrames) {
    std::vector<QuietRun> runs;
    const SoundSpan span = soundSpan(wav);
    const auto channels = static_cast<std::size_t>(wav.channels);
    std::size_t run = 0;
    // A recording with frames but no loud frame has begin > end, and the second condition keeps
    // the loop from running.
    for (std::size_t i = span.begin; i <= span.end && span.begin <= span.end; ++i) {
        if (std::fabs(wav.samples[i * channels]) < 0.01f) {
            ++run;
            continue;
        }
        // A run is recorded only when a loud frame ends it; span.end is loud, so no run is left
        // open. At 44.1 kHz, minFrames 441 keeps gaps of 10 ms and longer.
        if (run >= minFrames) {
            runs.push_back(QuietRun{i - run, run});
        }
        run = 0;
    }
    return runs;
}

}  // namespace noctiva::test
