#pragma once

#include <string>
#include <string_view>

#include "automation/playout_types.hpp"

namespace noctiva::cli {

// One event as the render and play commands print it, without the line end:
// {"t_ms": ..., "event": ..., "index": ..., "deck": ..., "category": ..., "file": ...}
// t_ms is the output time of the event's first affected sample at `sampleRate`.
std::string EventJson(const automation::PlayoutEvent& event, int sampleRate);

}  // namespace noctiva::cli
