#pragma once

#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <memory>
#include <vector>

namespace noctiva::ui {

// The flat look of the main menu and its pop-ups: items selected in a dark blue frame filled light
// blue-grey, pop-ups white with a grey gutter holding the action's 16-pixel icon (greyed when the
// item is disabled) or its check mark, the shortcut right-aligned. Set on a menu bar or a pop-up
// menu with applyMenuXPStyle; the rest of the widgets keep the application's style.
class MenuXPStyle : public QProxyStyle {
    Q_OBJECT
  public:
    MenuXPStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

// A disabled item's image: each pixel grey, its level 230 when the average of red, green and blue
// is above 160, else that average + 70; transparency kept.
QImage greyedMenuImage(const QImage& image);

// The main menu bar. Every menu added to it, and every submenu, gets the flat look; menus added
// later get it too.
class TMainMenuXP : public QMenuBar {
    Q_OBJECT
  public:
    explicit TMainMenuXP(QWidget* parent = nullptr);
    ~TMainMenuXP() override;
    TMainMenuXP(const TMainMenuXP&) = delete;
    TMainMenuXP& operator=(const TMainMenuXP&) = delete;

    // Gives a pop-up menu (a context or tray menu) and its submenus the same look.
    void applyTo(QMenu* menu);
    MenuXPStyle& xpStyle() { return *style_; }

  protected:
    void actionEvent(QActionEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void styleMenusOf(QAction* action);

    std::vector<QPointer<QMenu>> styled_;
    // Owned; QWidget::setStyle does not take ownership.
    std::unique_ptr<MenuXPStyle> style_;
};

}  // namespace noctiva::ui
