/*
 * A slider whose left press jumps straight to the clicked value and then follows the mouse; held_
 * covers the span from press to release. A press emits holdStarted and MouseDown. A release emits
 * MouseUp, holdReleased and positionChosen. Keys and the wheel emit positionChosen only when the
 * value really changed. setFollowedValue lets playback move the bar only while it is not held.
 */
#include "ui/t_bar.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace noctiva::ui {

TTBar::TTBar(QWidget* parent) : TTBar(Qt::Horizontal, parent) {}

TTBar::TTBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setTracking(true);
}

void TTBar::setFollowedValue(int value) {
    if (!held_) {
        setValue(value);
    }
}

// Maps a coordinate to a value through the style's groove and handle rectangles: the handle's
// centre is put on the point, and the travel is the groove's length less the handle's. Example:
// groove at x 0 and 210 wide, handle 10, range 0..1000: x 105 gives pos 100 over span 200, so the
// value is 500.
int TTBar::valueAtX(int x) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (orientation() == Qt::Horizontal) {
        const int span = groove.width() - handle.width();
        const int pos = x - groove.x() - handle.width() / 2;
        // A span below one (a handle as long as the groove) is raised to one, so the mapping
        // always has a length to work with.
        return QStyle::sliderValueFromPosition(minimum(), maximum(), pos, std::max(span, 1),
                                               option.upsideDown);
    }
    // For a vertical bar the argument is a y coordinate, and the same centring applies along the
    // height.
    const int span = groove.height() - handle.height();
    const int pos = x - groove.y() - handle.height() / 2;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos, std::max(span, 1),
                                           option.upsideDown);
}

void TTBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // The bar goes straight to the clicked place (not a page step towards it), and the handle
    // follows the mouse until the button is released.
    setSliderDown(true);
    // With tracking on, setSliderPosition also changes value() and raises valueChanged at once.
    setSliderPosition(valueAtX(orientation() == Qt::Horizontal ? pos.x() : pos.y()));
    held_ = true;
    event->accept();
    emit holdStarted();
    emit MouseDown(pos.x(), pos.y());
}

void TTBar::mouseMoveEvent(QMouseEvent* event) {
    if (!held_) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    setSliderPosition(valueAtX(orientation() == Qt::Horizontal ? pos.x() : pos.y()));
    event->accept();
}

void TTBar::mouseReleaseEvent(QMouseEvent* event) {
    // A release of another button, or one without a hold before it, goes to QSlider.
    if (event->button() != Qt::LeftButton || !held_) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    setSliderDown(false);
    held_ = false;
    event->accept();
    emit MouseUp(pos.x(), pos.y());
    // Both signals carry the value at release, which is where the last mouse move put it.
    emit holdReleased(value());
    emit positionChosen(value());
}

void TTBar::keyPressEvent(QKeyEvent* event) {
    const int before = value();
    QSlider::keyPressEvent(event);
    if (value() != before) {
        emit positionChosen(value());
    }
}

void TTBar::wheelEvent(QWheelEvent* event) {
    const int before = value();
    QSlider::wheelEvent(event);
    // A wheel turn while the mouse holds the bar changes the value but is not a chosen position;
    // the release reports it.
    if (value() != before && !held_) {
        emit positionChosen(value());
    }
}

}  // namespace noctiva::ui
