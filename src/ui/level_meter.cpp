/*
 * Keeps a pre-drawn image of the level bar, built by engine::DrawLevelBar and painted into it with
 * paintDrawOps; paintEvent only copies that image to the screen.
 */
#include "ui/level_meter.hpp"

#include <QPainter>
#include <algorithm>

#include "engine/spectrum.hpp"
#include "ui/draw_ops_painter.hpp"

namespace noctiva::ui {

namespace {
constexpr int kDefaultWidth = 13;
constexpr int kDefaultHeight = 109;
}  // namespace

TLevelMeter::TLevelMeter(QWidget* parent) : TLevelMeter(kDefaultWidth, kDefaultHeight, parent) {}

TLevelMeter::TLevelMeter(int width, int height, QWidget* parent)
    : QWidget(parent), image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    setFixedSize(image_.size());
    // The image covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    redraw();
}

void TLevelMeter::setLevel(int level) {
    level = std::clamp(level, 0, 100);
    // Clamping before the compare means 150 and 100 count as the same level and cause no redraw.
    if (level == level_) {
        return;
    }
    level_ = level;
    redraw();
    update();
}

void TLevelMeter::redraw() {
    paintDrawOps(image_, engine::DrawLevelBar(level_, image_.width(), image_.height()));
}

void TLevelMeter::resizeEvent(QResizeEvent* /*event*/) {
    // An empty size keeps the old image, so there is always something to paint.
    if (size() != image_.size() && !size().isEmpty()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        redraw();
    }
}

void TLevelMeter::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace noctiva::ui
