#pragma once

#include <cstdint>
#include <string>

namespace noctiva::media {

// Minutes and seconds, "%.2d:%.2d" (minutes not limited to two digits); "??:??" for 0, which
// means no duration.
std::string FormatDuration(std::uint32_t ms);
// "%d:%.2d:%.2d" hours, minutes, seconds: list totals.
std::string FormatLongDuration(std::uint32_t ms);
// Minutes, seconds and tenths, "%.2d:%.2d.%d"; "00:00.0" for 0.
std::string FormatPosition(std::uint32_t ms);

}  // namespace noctiva::media
