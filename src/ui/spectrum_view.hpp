#pragma once

#include <QImage>
#include <QWidget>
#include <array>

#include "engine/spectrum.hpp"

namespace noctiva::ui {

// The bar spectrum over the playlists. It owns the spectrum's state (bar and peak heights) and one
// off-screen image of its own size, reused for every frame; each frame is drawn there and the
// widget copies it to the screen in one step. The size is fixed at construction (the spectrum's
// surface); the window configures spectrum() (mode, colours, falls) before the first frame.
class TSpectrumView : public QWidget {
    Q_OBJECT
  public:
    TSpectrumView(int width, int height, QWidget* parent = nullptr);

    engine::TSpectrum& spectrum() { return spectrum_; }
    const engine::TSpectrum& spectrum() const { return spectrum_; }
    // The picture copied under the bars when the spectrum uses a background.
    void setBackgroundPicture(const QImage& picture);

    // One frame from the 513 values of the deck on air, drawn at the offset (x0, y0).
    void DrawSpectrum(const std::array<float, 513>& data, int x0, int y0);
    // The last frame as shown.
    const QImage& frame() const { return surface_; }

    QSize sizeHint() const override { return surface_.size(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    engine::TSpectrum spectrum_;
    QImage surface_;
    QImage background_;
};

}  // namespace noctiva::ui
