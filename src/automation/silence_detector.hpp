#pragma once

#include <cstdint>
#include <string>

namespace noctiva::automation {

// The silence safeguard's settings (profile section "QuietDetection").
struct QuietSettings {
    bool QuietOn = false;
    std::int32_t QuietInterval = 120;  // seconds
    std::int32_t QuietAction = 1;      // 1 next entry, 2 playlist from the top, 3 emergency list
    std::string QuietList;
};

// Counts how long the deck on air has been neither playing nor paused, in main-timer periods.
class SilenceDetector {
  public:
    static constexpr std::int32_t kTickMs = 50;

    // One tick: returns the action to take now (1, 2 or 3), or 0 for none. While the detector is
    // off nothing is counted and the count is kept.
    std::int32_t Step(const QuietSettings& settings, bool deckPlayingOrPaused);
    std::int32_t QuietTime() const { return quietTime_; }

  private:
    std::int32_t quietTime_ = 0;
};

}  // namespace noctiva::automation
