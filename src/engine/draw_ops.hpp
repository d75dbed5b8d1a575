#pragma once

#include <cstdint>

namespace noctiva::engine {

// A colour as 0x00BBGGRR: red in the low byte, green in the middle byte, blue in the high byte.
using Colour = std::uint32_t;

inline constexpr Colour Rgb(int red, int green, int blue) {
    return static_cast<Colour>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// One drawing step of a frame, in the raster rules of the window system the painter follows: a
// line leaves out its end point; a rectangle covers its left and top edges, not its right and
// bottom ones.
struct DrawOp {
    enum class Kind {
        Fill,        // rectangle filled with `colour`
        FramedRect,  // rectangle filled with `fill`, framed with `colour`
        Line,
        Pixel,
        Background,  // copy of the background picture
    };
    Kind kind = Kind::Fill;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Colour colour = 0;
    Colour fill = 0;

    bool operator==(const DrawOp&) const = default;
};

}  // namespace noctiva::engine
