#pragma once

#include <QSlider>

namespace noctiva::ui {

// The track bar of the window: the position bar (0..1000) and the volume bar (0..100). A left
// button press sets the bar straight to the clicked place and then tells MouseDown with the
// click's place; the release tells MouseUp. Between the two the operator holds the bar, and a
// position bar must not be moved by playback meanwhile (isHeld). The keys move it as a slider's
// keys do, and each such move is a chosen position too.
class TTBar : public QSlider {
    Q_OBJECT
  public:
    explicit TTBar(QWidget* parent = nullptr);
    explicit TTBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // True from a left button press to its release.
    bool isHeld() const { return held_; }
    // Sets the value as playback would: ignored while the operator holds the bar.
    void setFollowedValue(int value);
    // The value that a click at `x` (client coordinates) points at.
    int valueAtX(int x) const;

  signals:
    // The left button went down / up on the bar; x and y in client coordinates.
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    // The operator took hold of the bar / let it go at `value`.
    void holdStarted();
    void holdReleased(int value);
    // The operator chose a value: on release after a hold, with a key or the mouse wheel. (Qt's
    // valueChanged also comes while the bar is held and from setFollowedValue.)
    void positionChosen(int value);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    bool held_ = false;
};

}  // namespace noctiva::ui
