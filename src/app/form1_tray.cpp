// The tray icon and minimising. Where the desktop has a tray, the minimised window lives there
// and leaves the taskbar; where it has none the window keeps its taskbar entry, so it can never
// be lost.
#include <QApplication>
#include <QEvent>
#include <QWindowStateChangeEvent>

#include "app/form1.hpp"
#include "ui/main_menu_xp.hpp"

namespace noctiva::app {

void TForm1::buildTray() {
    setWindowIcon(QIcon(QStringLiteral(":/icons/mainicon.svg")));
    TrayMenu_ = new QMenu(this);
    TrayMenu_->setObjectName(QStringLiteral("TrayMenu"));
    QAction* player = TrayMenu_->addAction(QStringLiteral("Плеер"));
    player->setObjectName(QStringLiteral("N42"));
    QFont bold = player->font();
    bold.setBold(true);
    player->setFont(bold);
    connect(player, &QAction::triggered, this, &TForm1::restoreFromTray);
    QAction* database = TrayMenu_->addAction(QStringLiteral("База"));
    database->setObjectName(QStringLiteral("N43"));
    TrayMenu_->addSeparator();
    QAction* exit = TrayMenu_->addAction(QStringLiteral("Выход"));
    exit->setObjectName(QStringLiteral("N44"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    MainMenuXP1_->applyTo(TrayMenu_);

    if (!options_.trayIcon || !QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setObjectName(QStringLiteral("TrayIcon"));
    tray_->setToolTip(QStringLiteral("Noctiva"));
    tray_->setContextMenu(TrayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    restoreFromTray();
                } else if (reason == QSystemTrayIcon::Context && isVisible()) {
                    // The menu acts on the player: bring it forward while the menu is open.
                    raise();
                    activateWindow();
                }
            });
    tray_->show();
    // The window closed from the tray menu must end the program even while it is hidden.
    QApplication::setQuitOnLastWindowClosed(true);
}

void TForm1::restoreFromTray() {
    showNormal();
    raise();
    activateWindow();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    // Minimised into a tray that is really there: no taskbar button. Without a tray the window
    // stays minimised on the taskbar.
    if ((windowState() & Qt::WindowMinimized) != 0 && tray_ != nullptr && tray_->isVisible() &&
        QSystemTrayIcon::isSystemTrayAvailable()) {
        QMetaObject::invokeMethod(
            this, [this] { hide(); }, Qt::QueuedConnection);
    }
}

}  // namespace noctiva::app
