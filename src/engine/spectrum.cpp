/*
 * Turns a frame of spectrum data into a list of drawing operations for the analyser and the level
 * bar, drawing nothing itself. DrawSpectrum keeps Peaks and Bars between calls, so bars and peak
 * marks fall by a fixed step per frame rather than dropping at once. ScaleLevel and DrawLevelBar
 * map a raw level onto a 0..100 bar whose lines shade from green at the bottom towards red higher
 * up.
 */
#include "engine/spectrum.hpp"

#include <algorithm>
#include <cmath>

namespace noctiva::engine {

std::vector<DrawOp> TSpectrum::DrawSpectrum(const std::array<float, 513>& data, int x0, int y0) {
    std::vector<DrawOp> ops;
    const int w = Width;
    const int h = Height;
    if (ClearBackground) {
        ops.push_back(DrawOp{DrawOp::Kind::Fill, 0, 0, w, h, BackColor, BackColor});
        if (UseBackground) {
            ops.push_back(DrawOp{DrawOp::Kind::Background, 0, 0, w, h, 0, 0});
        }
    }
    for (int i = 0; i < kBands; ++i) {
        const auto band = static_cast<std::size_t>(i);
        // Band i reads bin 5 + i*Step, a negative Step counting as 0; e.g. Step 4 gives band 10
        // bin 45, and a bin past 512 reads as 0.
        const std::size_t bin = 5 + band * static_cast<std::size_t>(std::max(Step, 0));
        const float v = bin < data.size() ? std::fabs(data[bin]) : 0.0f;
        // Magnitude times 500, capped at 1e6 before the int cast, then at MaxHeight; e.g. 0.1
        // gives 50.
        int height = static_cast<int>(std::min(v * 500.0f, 1e6f));
        height = std::min(height, MaxHeight);

        // A height at or above the kept value replaces it; below it, the kept value drops by
        // PeakFall or BarFall, floored at 0 just after.
        Peaks[band] = height >= Peaks[band] ? height : Peaks[band] - PeakFall;
        Bars[band] = height >= Bars[band] ? height : Bars[band] - BarFall;
        Peaks[band] = std::max(Peaks[band], 0);
        Bars[band] = std::max(Bars[band], 0);

        if (Mode == 0) {
            ops.push_back(DrawOp{DrawOp::Kind::Line, x0 + i, y0 + h, x0 + i, y0 + h - Bars[band],
                                 BarColor, 0});
            if (ShowPeaks) {
                const int y = y0 + h - Peaks[band];
                ops.push_back(DrawOp{DrawOp::Kind::Pixel, x0 + i, y, x0 + i, y, BarColor, 0});
            }
        } else if (Mode == 1) {
            // Bars are BarWidth wide with a one-pixel gap; e.g. BarWidth 3 puts band 2 at x0 + 8.
            const int x = x0 + i * (BarWidth + 1);
            if (ShowPeaks) {
                const int y = y0 + h - Peaks[band];
                ops.push_back(DrawOp{DrawOp::Kind::Line, x, y, x + BarWidth, y, PeakColor, 0});
            }
            ops.push_back(DrawOp{DrawOp::Kind::Fill, x, y0 + h - Bars[band], x + BarWidth, y0 + h,
                                 BarColor, BarColor});
        }
    }
    return ops;
}

std::int32_t ScaleLevel(std::int32_t raw) {
    // 127 maps to 100 and 64 to 50 (lround of 50.39); values above 127 are capped at 100.
    const auto scaled = static_cast<std::int32_t>(std::lround(raw * 100.0 / 127.0));
    return std::min(scaled, 100);
}

std::vector<DrawOp> DrawLevelBar(std::int32_t level, int width, int height) {
    std::vector<DrawOp> ops;
    ops.push_back(
        DrawOp{DrawOp::Kind::FramedRect, 0, 0, width, height, Rgb(0, 0, 0), Rgb(255, 255, 255)});
    if (height <= 0) {
        return ops;
    }
    const double k1 = static_cast<double>(level) / height;
    // k2 spreads 255 steps over level percent of the height, e.g. level 50 and height 100 give
    // 0.196 px per step, so lines reach y = 49; k1 sets the colour by step.
    const double k2 = static_cast<double>(level) / 100.0 * height / 255.0;
    for (int i = 1; i <= 255; ++i) {
        const int y = static_cast<int>(std::trunc(i * k2)) - 1;
        // Lines on the frame's bottom rows (y 0 and 1) and at or above the top are skipped; steps
        // that land on the same y draw the same line again.
        if (!(y > 1 && height - y > 0)) {
            continue;
        }
        const int c = static_cast<int>(std::trunc(i * k1)) - 1;
        // Colours past 255 come only when level exceeds height; those steps are skipped.
        if (c > 255) {
            continue;
        }
        ops.push_back(DrawOp{DrawOp::Kind::Line, 1, height - y, width - 1, height - y,
                             Rgb(c, 255 - c, 0), 0});
    }
    return ops;
}

}  // namespace noctiva::engine
