/*
 * Makes a QLabel act as a link: it draws itself underlined in dark blue under the hand cursor and
 * takes the keyboard focus. It opens its URL through QDesktopServices on a left click released
 * inside it, or on Space, Return or Enter. It emits opened() only when the desktop reports
 * success.
 */
#include "ui/ws_url_label.hpp"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>

namespace noctiva::ui {

TWsURLLabel::TWsURLLabel(QWidget* parent) : QLabel(parent) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(colours);
    // The hand is shown over the label only; Qt restores the cursor when the mouse leaves.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Plain text, so the label's text is never read as markup.
    setTextFormat(Qt::PlainText);
}

TWsURLLabel::TWsURLLabel(const QString& text, const QUrl& url, QWidget* parent)
    : TWsURLLabel(parent) {
    setText(text);
    setUrl(url);
}

bool TWsURLLabel::openUrl() {
    // An empty or invalid URL is refused before the desktop is asked.
    if (!url_.isValid() || url_.isEmpty()) {
        return false;
    }
    const bool ok = QDesktopServices::openUrl(url_);
    if (ok) {
        emit opened(url_);
    }
    return ok;
}

void TWsURLLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label opens nothing, so a press can be cancelled by dragging away
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openUrl();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TWsURLLabel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        openUrl();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

}  // namespace noctiva::ui
