#pragma once

#include <QLabel>
#include <QUrl>

namespace noctiva::ui {

// A link label: underlined, dark blue, the hand cursor over it; a click (or Space/Enter when it
// has the focus) opens its URL with the desktop's opener.
class TWsURLLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TWsURLLabel(QWidget* parent = nullptr);
    TWsURLLabel(const QString& text, const QUrl& url, QWidget* parent = nullptr);

    void setUrl(const QUrl& url) { url_ = url; }
    QUrl url() const { return url_; }
    // Opens the URL; false when there is none or the desktop could not open it.
    bool openUrl();

  signals:
    void opened(const QUrl& url);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QUrl url_;
};

}  // namespace noctiva::ui
