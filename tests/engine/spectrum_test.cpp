#include "engine/spectrum.hpp"

#include <gtest/gtest.h>

namespace noctiva::engine {
namespace {

// The main window's configuration of its spectrum.
TSpectrum MainWindowSpectrum() {
    TSpectrum s(187, 51);
    s.Mode = 1;
    s.MaxHeight = 35;
    s.Step = 2;
    s.BackColor = 0;
    s.BarWidth = 2;
    s.PeakColor = Rgb(13, 170, 255);
    s.BarFall = 3;
    s.PeakFall = 1;
    s.SetBackground(false);
    s.BarColor = Rgb(255, 255, 12);
    return s;
}

TEST(Spectrum, ALoudBinGivesAFullBarThatFallsAfterwards) {
    TSpectrum s = MainWindowSpectrum();
    std::array<float, 513> data{};
    data[5] = 0.07f;  // band 0
    data[7] = 0.02f;  // band 1: 10 pixels
    data[6] = 1.0f;   // not a shown bin (step 2)
    auto ops = s.DrawSpectrum(data, 1, -1);
    EXPECT_EQ(s.Bars[0], 35);
    EXPECT_EQ(s.Peaks[0], 35);
    EXPECT_EQ(s.Bars[1], 10);
    EXPECT_EQ(s.Bars[2], 0);
    // First the background, then per band the peak line and the bar: band 0 at x = 1.
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops[0], (DrawOp{DrawOp::Kind::Fill, 0, 0, 187, 51, 0, 0}));
    EXPECT_EQ(ops[1],
              (DrawOp{DrawOp::Kind::Line, 1, -1 + 51 - 35, 3, -1 + 51 - 35, Rgb(13, 170, 255), 0}));
    EXPECT_EQ(ops[2], (DrawOp{DrawOp::Kind::Fill, 1, -1 + 51 - 35, 3, -1 + 51, Rgb(255, 255, 12),
                              Rgb(255, 255, 12)}));
    EXPECT_EQ(ops.size(), 1u + 2u * 129u);
    // Band 1 starts at x = 1 + 3.
    EXPECT_EQ(ops[4].x1, 4);

    data.fill(0.0f);
    s.DrawSpectrum(data, 1, -1);
    EXPECT_EQ(s.Bars[0], 32);
    EXPECT_EQ(s.Peaks[0], 34);
    for (int i = 0; i < 20; ++i) {
        s.DrawSpectrum(data, 1, -1);
    }
    EXPECT_EQ(s.Bars[0], 0);
    EXPECT_EQ(s.Peaks[0], 14);
}

TEST(Spectrum, LineModeAndModesThatDrawNothing) {
    TSpectrum s(129, 20);
    std::array<float, 513> data{};
    data[5] = 0.01f;  // 5 pixels
    auto ops = s.DrawSpectrum(data, 0, 0);
    EXPECT_EQ(ops[1], (DrawOp{DrawOp::Kind::Line, 0, 20, 0, 15, 0xFFFFFF, 0}));
    EXPECT_EQ(ops[2], (DrawOp{DrawOp::Kind::Pixel, 0, 15, 0, 15, 0xFFFFFF, 0}));
    s.Mode = 7;
    s.ClearBackground = false;
    data[5] = 0.02f;
    EXPECT_TRUE(s.DrawSpectrum(data, 0, 0).empty());
    EXPECT_EQ(s.Bars[0], 10);  // heights still move
}

TEST(LevelMeter, ScalingAndTheDrawnStack) {
    EXPECT_EQ(ScaleLevel(128), 100);  // 101 before the cap
    EXPECT_EQ(ScaleLevel(127), 100);
    EXPECT_EQ(ScaleLevel(64), 50);
    EXPECT_EQ(ScaleLevel(0), 0);

    const auto empty = DrawLevelBar(0, 13, 109);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0],
              (DrawOp{DrawOp::Kind::FramedRect, 0, 0, 13, 109, Rgb(0, 0, 0), Rgb(255, 255, 255)}));

    const auto full = DrawLevelBar(100, 13, 109);
    ASSERT_GT(full.size(), 100u);
    // Green at the bottom, towards red at the top; the colour depends only on the height.
    const DrawOp& bottom = full[1];
    const DrawOp& top = full.back();
    EXPECT_GT(bottom.y1, top.y1);
    EXPECT_GT((bottom.colour >> 8) & 0xFF, 200u);
    EXPECT_GT(top.colour & 0xFF, 200u);
    EXPECT_EQ(bottom.x1, 1);
    EXPECT_EQ(bottom.x2, 12);

    const auto half = DrawLevelBar(50, 13, 109);
    EXPECT_LT(half.size(), full.size());
    EXPECT_GT(half.back().y1, 109 / 2 - 2);
}

}  // namespace
}  // namespace noctiva::engine
