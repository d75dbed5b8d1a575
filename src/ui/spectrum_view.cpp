/*
 * Draws each spectrum frame into one off-screen image of fixed size and copies that image to the
 * widget when it paints. DrawSpectrum asks the spectrum for draw operations and paints them there,
 * passing the background picture along; paintEvent only copies the image.
 */
#include "ui/spectrum_view.hpp"

#include <QPainter>

#include "ui/draw_ops_painter.hpp"

namespace noctiva::ui {

// The image is at least 1×1 even for a zero or negative size; the spectrum gets the size as given.
TSpectrumView::TSpectrumView(int width, int height, QWidget* parent)
    : QWidget(parent),
      spectrum_(width, height),
      surface_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    surface_.fill(Qt::black);
    setFixedSize(surface_.size());
    // The frame covers the whole widget: nothing under it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The background always has the view's size and is black wherever the picture does not reach. A
// larger picture is cut at the edges, and a null one leaves it all black.
void TSpectrumView::setBackgroundPicture(const QImage& picture) {
    background_ = QImage(surface_.size(), QImage::Format_RGB32);
    background_.fill(Qt::black);
    if (!picture.isNull()) {
        QPainter painter(&background_);
        painter.drawImage(0, 0, picture);
    }
}

void TSpectrumView::DrawSpectrum(const std::array<float, 513>& data, int x0, int y0) {
    paintDrawOps(surface_, spectrum_.DrawSpectrum(data, x0, y0), &background_);
    update();
}

void TSpectrumView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawImage(0, 0, surface_);
}

}  // namespace noctiva::ui
