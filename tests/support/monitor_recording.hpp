#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace noctiva::test {

// Records the monitor of a null sink that scripts/with-sound-server.sh sets up (the default one
// unless told), with parecord, for as long as it lives (or until stop()). Stereo 16-bit WAV at
// `rate`. latencyMs: how much the server gathers before it hands the recording over (0: the
// server's choice, which can be two seconds that a stop then loses).
class MonitorRecording {
  public:
    MonitorRecording(const std::string& path, int rate, const std::string& sink = "noctiva_null",
                     int latencyMs = 0);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;
    bool running() const { return pid_ > 0; }
    void stop();

  private:
    pid_t pid_ = -1;
};

// A stretch of near-silence (|left| below 0.01) inside a recording.
struct QuietRun {
    std::size_t at = 0;  // first frame
    std::size_t frames = 0;
};

// Where the sound is: from the first to the last frame whose left sample reaches 0.05.
struct SoundSpan {
    std::size_t begin = 0;
    std::size_t end = 0;  // the last loud frame; begin > end when there is no sound
};
SoundSpan soundSpan(const WavData& wav);

// The quiet runs of at least `minFrames` frames between the first and the last loud frame: the
// dropouts and gaps a listener would hear in a steady tone.
std::vector<QuietRun> quietRuns(const WavData& wav, std::size_t minFrames);

}  // namespace noctiva::test
