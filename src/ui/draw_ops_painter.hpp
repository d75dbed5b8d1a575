#pragma once

#include <QColor>
#include <QImage>
#include <vector>

#include "engine/draw_ops.hpp"

namespace noctiva::ui {

QColor toQColor(engine::Colour colour);

// Paints the engine's drawing steps onto `surface` with the window system's raster rules: a line
// leaves out its end point, a rectangle covers its left and top edges and not its right and
// bottom ones. `background` is copied for a Background step (nothing when it is null or empty).
void paintDrawOps(QImage& surface, const std::vector<engine::DrawOp>& ops,
                  const QImage* background = nullptr);

}  // namespace noctiva::ui
