#pragma once

#include <sys/types.h>

namespace noctiva::audio {

// Asks the desktop's real-time broker (rtkit, on the system bus) to run thread `tid` of this
// process in real time at `priority` (lowered to the most the broker grants). This is how an
// ordinary user's program gets real-time scheduling when its limits do not allow it directly.
// The bus library is loaded when needed, so a system without it (or without the broker) simply
// answers false. Blocks for a bus round trip: never call it from the output thread itself.
bool makeRealTimeThroughRtkit(pid_t tid, int priority);

}  // namespace noctiva::audio
