#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace noctiva::ui {

// The stored value: four little-endian signed 32-bit integers, left, top, width, height.
QByteArray encodePosData(const QRect& rect);
// No value unless the bytes are exactly the 16 of encodePosData.
std::optional<QRect> decodePosData(const QByteArray& bytes);

// Where a window stored at `rect` should go with the screens at hand (their available areas): as
// it was while a usable part of it lies on some screen, else moved onto the screen nearest to it
// (and made to fit there), as when the monitor it was left on has been unplugged. No screens:
// as it was.
QRect pullOntoScreens(const QRect& rect, const std::vector<QRect>& screens);

// Remembers a window's place and size across hiding and runs of the program: restored each time
// the window is shown, saved on each move and resize after the first showing (so where the
// program puts the window while building it is never stored). The value "PosData" lives in the
// user's settings of the organisation (and application, when given) through QSettings. It knows
// nothing of the window it serves.
class TWsPosSave final : public QObject {
    Q_OBJECT
  public:
    TWsPosSave(QWidget* owner, QString organisation, QString application = {});

    // The rectangle saved: the outer top-left corner (as move() takes it) and the window's own
    // size (without the frame the window manager adds, so the size never creeps by the frame).
    QRect currentRect() const;
    bool loaded() const { return loaded_; }

    void restore();
    void save() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> owner_;
    QString organisation_;
    QString application_;
    bool loaded_ = false;
    bool restoring_ = false;
};

}  // namespace noctiva::ui
