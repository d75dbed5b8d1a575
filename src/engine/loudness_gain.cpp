/*
 * Turns a loudness measurement into a levelling gain in dB and dB into a linear factor.
 */
#include "engine/loudness_gain.hpp"

#include <algorithm>
#include <cmath>

namespace noctiva::engine {

double LevellingGainDb(const audio::LoudnessMeasure& measure, double target) {
    if (!std::isfinite(measure.lufs) || !std::isfinite(target)) {
        return 0.0;
    }
    double gain = target - measure.lufs;
    if (std::isfinite(measure.truePeakDbtp)) {
        // E.g. -20 LUFS, -3 dBTP peak, -16 target: the 4 dB lift is cut to 2 dB.
        gain = std::min(gain, kLevellingPeakCeiling - measure.truePeakDbtp);
    }
    return gain;
}

float DbToGain(double db) {
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

}  // namespace noctiva::engine
