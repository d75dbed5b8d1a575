/*
 * Executes the engine's drawing steps on a QImage by writing 32-bit pixels directly through
 * PixelWriter; only the Background step goes through QPainter. paintDrawOps first brings the
 * surface to RGB32, since every write treats a scan line as an array of QRgb. It then runs the
 * steps in order, so later steps paint over earlier ones, the background included.
 */
#include "ui/draw_ops_painter.hpp"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace noctiva::ui {

namespace {

QRgb toRgb(engine::Colour colour) {
    // The engine keeps red in the low byte and blue in the third, so 0x0000FF becomes pure red.
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// Writes pixels straight into the image: exact pixels, no antialiasing, and no painter set-up
// for each of the few hundred steps of a frame.
class PixelWriter {
  public:
    explicit PixelWriter(QImage& image) : image_(image) {}

    void pixel(int x, int y, QRgb rgb) {
        // Each pixel is clipped here, so lines may run partly outside the image.
        if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height()) {
            reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = rgb;
        }
    }

    // Covers x1..x2-1 and y1..y2-1 (the corners in either order).
    void fill(int x1, int y1, int x2, int y2, QRgb rgb) {
        const int left = std::max(0, std::min(x1, x2));
        const int right = std::min(image_.width(), std::max(x1, x2));
        const int top = std::max(0, std::min(y1, y2));
        const int bottom = std::min(image_.height(), std::max(y1, y2));
        if (left >= right || top >= bottom) {
            return;  // wholly outside the image (the higher bands of a narrow spectrum)
        }
        for (int y = top; y < bottom; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            std::fill(line + left, line + right, rgb);
        }
    }

    // From (x1, y1) towards (x2, y2), leaving out the end point.
    void line(int x1, int y1, int x2, int y2, QRgb rgb) {
        const int dx = std::abs(x2 - x1);
        const int dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1;
        const int sy = y1 < y2 ? 1 : -1;
        int error = dx + dy;
        int x = x1;
        int y = y1;
        // Bresenham's walk; the loop ends on reaching the end point before writing it, so a line
        // from a point to itself draws nothing.
        while (x != x2 || y != y2) {
            pixel(x, y, rgb);
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += sx;
            }
            if (twice <= dx) {
                error += dx;
                y += sy;
            }
        }
    }

  private:
    QImage& image_;
};

}  // namespace

QColor toQColor(engine::Colour colour) {
    return QColor::fromRgb(toRgb(colour));
}

void paintDrawOps(QImage& surface, const std::vector<engine::DrawOp>& ops,
                  const QImage* background) {
    if (surface.isNull()) {
        return;
    }
    if (surface.format() != QImage::Format_RGB32) {
        // Replaces the caller's image with a converted copy, because the writes below need four
        // bytes per pixel.
        surface = surface.convertToFormat(QImage::Format_RGB32);
    }
    PixelWriter writer(surface);
    for (const engine::DrawOp& op : ops) {
        switch (op.kind) {
            case engine::DrawOp::Kind::Fill:
                writer.fill(op.x1, op.y1, op.x2, op.y2, toRgb(op.colour));
                break;
            case engine::DrawOp::Kind::FramedRect: {
                const QRgb frame = toRgb(op.colour);
                writer.fill(op.x1, op.y1, op.x2, op.y2, toRgb(op.fill));
                // With x1 = 0 and x2 = 4, the fill covers columns 0 to 3 and the frame takes
                // columns 0 and 3, inside the same area.
                const int right = std::max(op.x1, op.x2) - 1;
                const int bottom = std::max(op.y1, op.y2) - 1;
                const int left = std::min(op.x1, op.x2);
                const int top = std::min(op.y1, op.y2);
                // Each edge is a one-pixel-thick fill between the inclusive corners, drawn top,
                // bottom, left, then right.
                writer.fill(left, top, right + 1, top + 1, frame);
                writer.fill(left, bottom, right + 1, bottom + 1, frame);
                writer.fill(left, top, left + 1, bottom + 1, frame);
                writer.fill(right, top, right + 1, bottom + 1, frame);
                break;
            }
            case engine::DrawOp::Kind::Line:
                writer.line(op.x1, op.y1, op.x2, op.y2, toRgb(op.colour));
                break;
            case engine::DrawOp::Kind::Pixel:
                writer.pixel(op.x1, op.y1, toRgb(op.colour));
                break;
            case engine::DrawOp::Kind::Background:
                if (background != nullptr && !background->isNull()) {
                    // The image is drawn at the top-left corner at its own size, and the painter
                    // ends before the next pixel write.
                    QPainter painter(&surface);
                    painter.drawImage(0, 0, *background);
                }
                break;
        }
    }
}

}  // namespace noctiva::ui
