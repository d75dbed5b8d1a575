#include "media/time_format.hpp"

#include <cstdio>

namespace noctiva::media {

std::string FormatDuration(std::uint32_t ms) {
    if (ms == 0) {
        return "??:??";
    }
    const std::uint32_t s = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%.2u:%.2u", s / 60, s % 60);
    return text;
}

std::string FormatLongDuration(std::uint32_t ms) {
    const std::uint32_t s = ms / 1000;
    const std::uint32_t m = s / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%.2u:%.2u", m / 60, m % 60, s % 60);
    return text;
}

std::string FormatPosition(std::uint32_t ms) {
    if (ms == 0) {
        return "00:00.0";
    }
    const std::uint32_t s = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%.2u:%.2u.%u", s / 60, s % 60, (ms % 1000) / 100);
    return text;
}

}  // namespace noctiva::media
