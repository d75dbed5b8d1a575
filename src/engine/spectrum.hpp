#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/draw_ops.hpp"

namespace noctiva::engine {

// The bar spectrum with falling peak marks. It keeps the bar and peak heights from frame to frame
// and turns each new FFT into the drawing steps of one frame; the window paints them.
class TSpectrum {
  public:
    static constexpr int kBands = 129;

    TSpectrum(int width, int height) : Width(width), Height(height) {}

    // use: copy the background picture after the fill (the picture itself lives with the painter).
    void SetBackground(bool use) { UseBackground = use; }

    // One frame from the 513 values of GetSpectrum; x0, y0 offset the drawing.
    std::vector<DrawOp> DrawSpectrum(const std::array<float, 513>& data, int x0, int y0);

    int Width;
    int Height;
    Colour BackColor = 0;
    std::int32_t MaxHeight = 100;
    Colour BarColor = 0xFFFFFF;
    Colour PeakColor = 0x00FFFF;
    std::int32_t Mode = 0;  // 0 lines, 1 bars, other values draw nothing
    std::int32_t Step = 1;
    bool ClearBackground = true;
    bool UseBackground = false;
    std::int32_t PeakFall = 1;
    std::int32_t BarFall = 3;
    std::int32_t BarWidth = 5;
    bool ShowPeaks = true;
    std::array<std::int32_t, kBands> Peaks{};
    std::array<std::int32_t, kBands> Bars{};
};

// The level meters: GetLevels' 0..128 scaled to 0..100 (x 100 / 127, rounded, capped).
std::int32_t ScaleLevel(std::int32_t raw);

// One meter image of width x height for a level 0..100: a white field with a black frame and a
// stack of lines from green at the bottom towards red at the top, as high as the level.
std::vector<DrawOp> DrawLevelBar(std::int32_t level, int width, int height);

}  // namespace noctiva::engine
