/*
 * Stores a window's outer top-left corner and its own size as a 16-byte little-endian value in
 * QSettings, and puts the window back there when it is shown. The event filter installed on the
 * owner drives everything. On Show it calls restore(), which reads the value, pulls the rectangle
 * onto a connected screen, then moves and resizes the owner. On Move and Resize it calls save(),
 * but only once loaded_ is set and while restoring_ is clear. The owner is held through a
 * QPointer, so every step is skipped once the window is gone.
 */
#include "ui/ws_pos_save.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

namespace noctiva::ui {

namespace {

const QString kValueName = QStringLiteral("PosData");
// Four 32-bit integers of four bytes each; decodePosData refuses any other length.
constexpr int kPosDataSize = 16;

// A window counts as reachable while this much of it (or all of it, when it is smaller) lies on
// one screen: enough to see it and to grab it.
constexpr int kMinVisibleWidth = 48;
constexpr int kMinVisibleHeight = 24;

// Example: an 800x600 window that overlaps a screen by a 30-pixel strip fails, since 30 < min(800,
// 48) = 48. A window only 20 pixels wide needs all 20 of its pixels on the screen.
bool usableOn(const QRect& rect, const QRect& screen) {
    const QRect part = rect.intersected(screen);
    return !part.isEmpty() && part.width() >= std::min(rect.width(), kMinVisibleWidth) &&
           part.height() >= std::min(rect.height(), kMinVisibleHeight);
}

// Squared distance between two rectangles (0 when they touch or overlap).
std::int64_t distance2(const QRect& a, const QRect& b) {
    // Gap along one axis between the inclusive ranges lowA..highA and lowB..highB, in 64 bits.
    // Example: a spanning 0..99 and b spanning 150..249 gives 150 - 99 = 51.
    const auto gap = [](int lowA, int highA, int lowB, int highB) -> std::int64_t {
        if (highA < lowB) {
            return static_cast<std::int64_t>(lowB) - highA;
        }
        if (highB < lowA) {
            return static_cast<std::int64_t>(lowA) - highB;
        }
        return 0;
    };
    const std::int64_t dx = gap(a.left(), a.right(), b.left(), b.right());
    const std::int64_t dy = gap(a.top(), a.bottom(), b.top(), b.bottom());
    return dx * dx + dy * dy;
}

}  // namespace

// Width and height are written rather than right and bottom, so decodePosData rebuilds the same
// QRect through the (x, y, w, h) constructor.
QByteArray encodePosData(const QRect& rect) {
    const std::array<std::int32_t, 4> values = {rect.left(), rect.top(), rect.width(),
                                                rect.height()};
    QByteArray bytes(kPosDataSize, '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
        qToLittleEndian(values[i], bytes.data() + i * 4);
    }
    return bytes;
}

std::optional<QRect> decodePosData(const QByteArray& bytes) {
    if (bytes.size() != kPosDataSize) {
        return std::nullopt;
    }
    std::array<std::int32_t, 4> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Each field is read from its own 4-byte offset as little-endian whatever the host's byte
        // order, matching encodePosData.
        v[i] = qFromLittleEndian<std::int32_t>(bytes.constData() + i * 4);
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

QRect pullOntoScreens(const QRect& rect, const std::vector<QRect>& screens) {
    if (screens.empty()) {
        return rect;
    }
    const QRect* nearest = nullptr;
    std::int64_t best = INT64_MAX;
    // The first screen holding a usable part wins, and the rectangle comes back unchanged.
    // Otherwise the screen with the smallest squared gap is kept, with earlier screens winning
    // ties because the comparison is strict.
    for (const QRect& screen : screens) {
        if (usableOn(rect, screen)) {
            return rect;
        }
        const std::int64_t d = distance2(rect, screen);
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    const QRect& target = *nearest;
    // The size is cut to the target screen first, so each clamp below has a valid range (low never
    // above high). Example: on a target spanning 0..1919, a window at x = 2500 with width 800 is
    // clamped between 0 and 1920 - 800 = 1120, giving 1120.
    QRect out(rect.topLeft(), QSize(std::min(rect.width(), target.width()),
                                    std::min(rect.height(), target.height())));
    out.moveLeft(std::clamp(out.left(), target.left(), target.right() + 1 - out.width()));
    out.moveTop(std::clamp(out.top(), target.top(), target.bottom() + 1 - out.height()));
    return out;
}

// The object is parented to the owner, so it is destroyed with it. The filter is installed only
// for a non-null owner.
TWsPosSave::TWsPosSave(QWidget* owner, QString organisation, QString application)
    : QObject(owner),
      owner_(owner),
      organisation_(std::move(organisation)),
      application_(std::move(application)) {
    setObjectName(QStringLiteral("WsPosSave"));
    if (owner != nullptr) {
        owner->installEventFilter(this);
    }
}

QRect TWsPosSave::currentRect() const {
    if (owner_.isNull()) {
        return {};
    }
    return {owner_->pos(), owner_->size()};
}

void TWsPosSave::restore() {
    // Set before any check, so saving on move and resize starts after the first Show even when
    // nothing usable was stored.
    loaded_ = true;
    if (owner_.isNull()) {
        return;
    }
    const QSettings settings(organisation_, application_);
    const std::optional<QRect> stored = decodePosData(settings.value(kValueName).toByteArray());
    // A missing or wrong-length value decodes to nothing, and a zero or negative size is refused
    // too; either way the window stays where the program put it.
    if (!stored || stored->width() <= 0 || stored->height() <= 0) {
        return;
    }
    std::vector<QRect> screens;
    // availableGeometry leaves out the parts of a screen reserved by the desktop, such as task
    // bars.
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.push_back(screen->availableGeometry());
    }
    const QRect rect = pullOntoScreens(*stored, screens);
    // Restoring moves and resizes the window; those are not new places to store.
    restoring_ = true;
    owner_->move(rect.topLeft());
    owner_->resize(rect.size());
    restoring_ = false;
}

void TWsPosSave::save() const {
    if (owner_.isNull()) {
        return;
    }
    QSettings settings(organisation_, application_);
    settings.setValue(kValueName, encodePosData(currentRect()));
}

bool TWsPosSave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_) {
        switch (event->type()) {
            // Each Show restores, so a window hidden and shown again returns to the last stored
            // place.
            case QEvent::Show:
                restore();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (loaded_ && !restoring_) {
                    save();
                }
                break;
            default:
                break;
        }
    }
    // The event is never consumed here; it always goes on to the owner.
    return QObject::eventFilter(watched, event);
}

}  // namespace noctiva::ui
