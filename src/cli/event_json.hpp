#pragma once

#include <string>
#include <string_view>

#include "automation/playout_types.hpp"

namespace noctiva::cli {

// A JSON string literal for UTF-8 text: quotes, backslashes and control characters escaped;
// bytes that are not valid UTF-8 (a file name from an old disk) become U+FFFD, so the line
// stays valid JSON whatever the file system holds.
std::string JsonString(std::string_view text);

// One event as the render and play commands print it, without the line end:
// {"t_ms": ..., "event": ..., "index": ..., "deck": ..., "category": ..., "file": ...}
// t_ms is the output time of the event's first affected sample at `sampleRate`.
std::string EventJson(const automation::PlayoutEvent& event, int sampleRate);

}  // namespace noctiva::cli
