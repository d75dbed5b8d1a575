#pragma once

#include <optional>
#include <string>

#include "audio/loudness_meter.hpp"

namespace noctiva::engine {

// The true peak a levelled track may reach, in dBTP: headroom for the lossy encoders of a
// stream and for the effects after the gain.
inline constexpr double kLevellingPeakCeiling = -1.0;

// Whether tracks are brought to one loudness, and to which (LUFS).
struct Levelling {
    bool enabled = false;
    double target = -16.0;
};

// The gain in dB that brings a track measured as `measure` to `target` LUFS, lowered where it
// would lift the track's true peak above kLevellingPeakCeiling. A track without an integrated
// loudness (silence) keeps 0 dB.
double LevellingGainDb(const audio::LoudnessMeasure& measure, double target);

// dB as a linear factor.
float DbToGain(double db);

// Where decks find a track's loudness when they open it. Called on the thread that starts the
// track (the UI thread, the fade timer, or the offline renderer) with the deck's lock held: it
// must answer without waiting for a measurement that runs elsewhere.
class LoudnessSource {
  public:
    virtual ~LoudnessSource() = default;
    // The track's measurement, or none when it is not known (yet).
    virtual std::optional<audio::LoudnessMeasure> Lookup(const std::string& path) = 0;
};

}  // namespace noctiva::engine
