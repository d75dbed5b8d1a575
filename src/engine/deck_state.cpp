/*
 * Maps the four deck state codes to the names the status line shows, and any other code to an
 * empty string.
 */
#include "engine/deck_state.hpp"

namespace noctiva::engine {

const char* StateName(std::int32_t state) {
    switch (state) {
        case kStateStop:
            return "stop";
        case kStatePlay:
            return "play";
        case kStatePause:
            return "pause";
        case kStateEnd:
            return "end";
        default:
            return "";
    }
}

}  // namespace noctiva::engine
