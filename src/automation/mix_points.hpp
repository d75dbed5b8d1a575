#pragma once

#include <cmath>

namespace noctiva::automation {

inline constexpr double kNoPoint = 100000.0;  // ms: more than any point that can be set

// A point's stored seconds in whole milliseconds. The tenths the operator sets are not exact in
// a float (4.7 is stored as 4.6999998): rounded, not truncated, so the point lands on the
// millisecond that was set. 0 (no point) for a value that is not a positive number of seconds
// below the 100 s that stand for "no point", so no conversion can overflow.
inline int PointMs(float seconds) {
    const double ms = static_cast<double>(seconds) * 1000.0;
    if (!(ms > 0.0 && ms < kNoPoint)) {
        return 0;
    }
    return static_cast<int>(std::lround(ms));
}

}  // namespace noctiva::automation
