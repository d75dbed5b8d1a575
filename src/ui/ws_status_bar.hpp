#pragma once

#include <QLabel>
#include <QStatusBar>
#include <vector>

namespace noctiva::ui {

// The status bar: fixed-width text panels from left to right, the last one taking the rest of
// the width, each able to host further controls (a progress gauge, labels) beside its text.
// The bar's own message (the hint of the control under the mouse) is shown in the first panel,
// so it never hides the others.
class TWsStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    explicit TWsStatusBar(QWidget* parent = nullptr);

    // Appends a panel of `width` pixels (the last panel added stretches); returns its index.
    int addPanel(int width, const QString& text = QString());
    int panelCount() const { return static_cast<int>(panels_.size()); }
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    // The panel's text label (for its accessible name or font).
    QLabel* panelLabel(int panel) const;
    // Puts a control into a panel, after its text; it keeps its visibility.
    void hostInPanel(int panel, QWidget* widget);

  private:
    struct Panel {
        QWidget* frame = nullptr;
        QLabel* label = nullptr;
    };
    std::vector<Panel> panels_;
};

}  // namespace noctiva::ui
