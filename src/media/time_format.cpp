#include "media/time_format.hpp"

#include <cstdio>

namespace noctiva::media {

std::string FormatDuration(std::uint32_t ms) {
    if (ms == 0) {
        return "??:??";
    }
    // Written digit by digit, not through snprintf: the quick search formats one for each of up
    // to 15000 result rows at every keystroke. Minutes take at least two digits, as many as
    // they need.
    const std::uint32_t s = ms / 1000;
    char text[16];
    char* const end = text + sizeof text;
    char* p = end;
    *--p = static_cast<char>('0' + s % 60 % 10);
    *--p = static_cast<char>('0' + s % 60 / 10);
    *--p = ':';
    std::uint32_t minutes = s / 60;
    int digits = 0;
    do {
        *--p = static_cast<char>('0' + minutes % 10);
        minutes /= 10;
        ++digits;
    } while (minutes > 0);
    if (digits < 2) {
        *--p = '0';
    }
    return std::string(p, end);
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
