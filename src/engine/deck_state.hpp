#pragma once

#include <cstdint>

namespace noctiva::engine {

// Deck state codes; their names are what the status line shows.
inline constexpr std::int32_t kStateStop = 1001;   // no stream, or stopped
inline constexpr std::int32_t kStatePlay = 1002;   // started or resumed
inline constexpr std::int32_t kStatePause = 1003;  // paused
inline constexpr std::int32_t kStateEnd = 1004;    // reached its end; the stream is already freed

// "stop", "play", "pause", "end"; "" for another code.
const char* StateName(std::int32_t state);

}  // namespace noctiva::engine
