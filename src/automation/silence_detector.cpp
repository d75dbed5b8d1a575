#include "automation/silence_detector.hpp"

namespace noctiva::automation {

std::int32_t SilenceDetector::Step(const QuietSettings& settings, bool deckPlayingOrPaused) {
    if (!settings.QuietOn) {
        return 0;
    }
    quietTime_ = deckPlayingOrPaused ? 0 : quietTime_ + kTickMs;
    if (static_cast<std::int64_t>(quietTime_) <
        static_cast<std::int64_t>(settings.QuietInterval) * 1000) {
        return 0;
    }
    // The count is not reset here: an action that starts nothing is repeated every tick.
    const std::int32_t action = settings.QuietAction;
    return action >= 1 && action <= 3 ? action : 0;
}

}  // namespace noctiva::automation
