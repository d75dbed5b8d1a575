/*
 * Formats one playout event as a single JSON object for the render and play commands, converting
 * its frame position to milliseconds at the given sample rate.
 */
#include "cli/event_json.hpp"

#include "base/json_string.hpp"

#include <cstdint>
#include <cstdio>

namespace noctiva::cli {

std::string EventJson(const automation::PlayoutEvent& event, int sampleRate) {
    // For example, frame 66150 at 44100 Hz gives 1500.000 ms.
    const double ms = static_cast<double>(event.frame) * 1000.0 / sampleRate;
    char head[128];
    std::snprintf(head, sizeof head,
                  "{\"t_ms\": %.3f, \"event\": \"%s\", \"index\": %d, \"deck\": \"%c\", "
                  "\"category\": %d, \"file\": ",
                  ms, automation::EventName(event.kind), static_cast<int>(event.index), event.deck,
                  static_cast<int>(event.category));
    return head + base::JsonString(event.file) + "}";
}

}  // namespace noctiva::cli
