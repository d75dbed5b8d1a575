#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace noctiva::app {

// The find dialog of the playlists: one text, searching down only. Each "Найти далее" selects the
// next matching entry of the current list; closing the dialog starts the next search from the
// top. It stays open beside the window (not modal).
class FindDialog final : public QDialog {
    Q_OBJECT
  public:
    // `findNext` searches and returns the index found; `closed` is told when the dialog closes.
    FindDialog(std::function<std::optional<int>(const QString&)> findNext,
               std::function<void()> closed, QWidget* parent);

    QString findText() const;
    void setFindText(const QString& text);
    // "Найти далее".
    void FindDialog1Find();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

  private:
    std::function<std::optional<int>(const QString&)> findNext_;
    std::function<void()> closed_;
    QLineEdit* text_;
    QPushButton* next_;
};

}  // namespace noctiva::app
