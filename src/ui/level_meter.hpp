#pragma once

#include <QImage>
#include <QWidget>

namespace noctiva::ui {

// One vertical level meter (13 x 109 in the window): a white field with a black frame and a stack
// of lines from green at the bottom towards red at the top, as high as the level. The image is
// drawn again only when the level changes.
class TLevelMeter : public QWidget {
    Q_OBJECT
  public:
    explicit TLevelMeter(QWidget* parent = nullptr);
    TLevelMeter(int width, int height, QWidget* parent = nullptr);

    // Level 0..100 (values outside are clamped).
    void setLevel(int level);
    int level() const { return level_; }
    const QImage& image() const { return image_; }

    QSize sizeHint() const override { return image_.size(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void redraw();

    QImage image_;
    int level_ = 0;
};

}  // namespace noctiva::ui
