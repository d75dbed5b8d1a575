// The track bar, the status bar, the link label and the main menu.
#include <QDesktopServices>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "ui/main_menu_xp.hpp"
#include "ui/t_bar.hpp"
#include "ui/ws_status_bar.hpp"
#include "ui/ws_url_label.hpp"
#include "ui_tests.hpp"

using noctiva::ui::TTBar;
using namespace noctiva::uitest;

// Takes the links the label opens, in place of the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    // Every URL handed to open, in order.
    QList<QUrl> urls;
  public slots:
    // Must stay a slot: QDesktopServices calls the handler by its method name.
    void open(const QUrl& url) { urls.push_back(url); }
};

// Each private slot is one test; QTest::qExec runs them in declaration order.
class ControlsTest : public QObject {
    Q_OBJECT
  private slots:
    // Checks that a left press holds the bar and jumps it to the click, that playback updates are
    // ignored until release, and that release reports the final value once.
    void positionBarIsHeldFromPressToRelease() {
        TTBar bar(Qt::Horizontal);
        bar.setObjectName("TBar1");
        bar.setRange(0, 1000);
        bar.resize(400, 24);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy down(&bar, &TTBar::MouseDown);
        QSignalSpy up(&bar, &TTBar::MouseUp);
        QSignalSpy held(&bar, &TTBar::holdStarted);
        QSignalSpy released(&bar, &TTBar::holdReleased);
        QSignalSpy chosen(&bar, &TTBar::positionChosen);

        // x = 300 of a 400-pixel bar over 0..1000 lands near 300 / 400 * 1000 = 750.
        sendMouse(&bar, QEvent::MouseButtonPress, QPoint(300, 12), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(held.count(), 1);
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.at(0).at(0).toInt(), 300);
        QCOMPARE(down.at(0).at(1).toInt(), 12);
        QVERIFY(bar.isHeld());
        // The bar jumped to the clicked place, about three quarters along.
        QVERIFY2(std::abs(bar.value() - 750) < 40, qPrintable(QString::number(bar.value())));
        QCOMPARE(bar.value(), bar.valueAtX(300));
        // Pressing alone chooses nothing; positionChosen waits for the release.
        QCOMPARE(chosen.count(), 0);

        // Playback does not move a held bar; the mouse does.
        bar.setFollowedValue(10);
        QVERIFY(bar.value() > 700);
        sendMouse(&bar, QEvent::MouseMove, QPoint(100, 12), Qt::NoButton, Qt::LeftButton);
        const int moved = bar.value();
        // x = 100 would be about 250 by the same ratio.
        QVERIFY2(moved > 150 && moved < 330, qPrintable(QString::number(moved)));

        sendMouse(&bar, QEvent::MouseButtonRelease, QPoint(100, 12), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!bar.isHeld());
        QCOMPARE(up.count(), 1);
        QCOMPARE(up.at(0).at(0).toInt(), 100);
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.at(0).at(0).toInt(), moved);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), moved);

        // Once released, the followed value applies again.
        bar.setFollowedValue(10);
        QCOMPARE(bar.value(), 10);
    }

    // Keyboard and wheel moves emit positionChosen at once and never start a hold.
    void keysAndWheelChooseAPosition() {
        TTBar bar(Qt::Horizontal);
        bar.setRange(0, 100);
        bar.setValue(50);
        QSignalSpy chosen(&bar, &TTBar::positionChosen);
        QSignalSpy held(&bar, &TTBar::holdStarted);
        QTest::keyClick(&bar, Qt::Key_Right);
        QCOMPARE(bar.value(), 51);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 51);
        QTest::keyClick(&bar, Qt::Key_End);
        QCOMPARE(chosen.last().at(0).toInt(), 100);
        // At the end already: nothing chosen anew.
        QTest::keyClick(&bar, Qt::Key_Right);
        // Still two: a key that cannot move the value emits no choice.
        QCOMPARE(chosen.count(), 2);
        // The wheel too.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &wheel);
        QVERIFY(bar.value() < 100);
        QCOMPARE(chosen.count(), 3);
        QCOMPARE(chosen.last().at(0).toInt(), bar.value());
        QCOMPARE(held.count(), 0);
    }

    // Only the left button holds; a right press emits no MouseDown either.
    void rightButtonDoesNotHoldTheBar() {
        TTBar bar(Qt::Horizontal);
        bar.setRange(0, 1000);
        bar.resize(400, 24);
        QSignalSpy down(&bar, &TTBar::MouseDown);
        sendMouse(&bar, QEvent::MouseButtonPress, QPoint(300, 12), Qt::RightButton,
                  Qt::RightButton);
        QCOMPARE(down.count(), 0);
        QVERIFY(!bar.isHeld());
    }

    // Checks panel creation, text setting, fixed widths, and that hints and hosted controls leave
    // the panels in place.
    void statusBarPanelsKeepTheirTextsUnderHints() {
        QWidget window;
        noctiva::ui::TWsStatusBar bar(&window);
        bar.setObjectName("StatusBar1");
        // addPanel returns the new panel's index, counting from 0 in creation order.
        QCOMPARE(bar.addPanel(190), 0);
        QCOMPARE(bar.addPanel(159, "cpu"), 1);
        QCOMPARE(bar.addPanel(50, "LOADING: PLEASE WAIT....."), 2);
        QCOMPARE(bar.panelCount(), 3);
        bar.resize(792, 20);
        window.resize(792, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(bar.panelText(1), QString("cpu"));
        bar.setPanelText(0, "Volume: 80%");
        QCOMPARE(bar.panelText(0), QString("Volume: 80%"));
        QCOMPARE(bar.panelLabel(0)->accessibleName(), QString("Volume: 80%"));
        // An index past the last panel gives a null label.
        QVERIFY(bar.panelLabel(5) == nullptr);
        bar.setPanelText(7, "ignored");  // no such panel: nothing happens

        // Fixed widths for the first panels, the rest for the last.
        QCOMPARE(bar.panelLabel(0)->parentWidget()->width(), 190);
        QCOMPARE(bar.panelLabel(1)->parentWidget()->width(), 159);
        // The last panel takes the width left over, at least its requested 50.
        QVERIFY(bar.panelLabel(2)->parentWidget()->width() >= 50);

        // A hint goes to the first panel and hides no panel.
        bar.showMessage("Добавить файл");
        QCOMPARE(bar.panelText(0), QString("Добавить файл"));
        QVERIFY(bar.panelLabel(1)->isVisible());
        QVERIFY(bar.panelLabel(2)->isVisible());

        // Hosted controls keep their visibility and live in their panel.
        QLabel gauge("gauge");
        gauge.hide();
        bar.hostInPanel(2, &gauge);
        QCOMPARE(gauge.parentWidget(), bar.panelLabel(2)->parentWidget());
        QVERIFY(gauge.isHidden());
        gauge.show();
        QVERIFY(gauge.isVisible());
        // Detached before the stack-owned label goes out of scope.
        gauge.setParent(nullptr);
    }

    // Checks the label's link look, that a click or Space opens the link, and that a release
    // outside or an empty URL opens nothing.
    void linkLabelOpensItsUrl() {
        UrlCatcher catcher;
        // https links go to catcher.open instead of the desktop browser.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        noctiva::ui::TWsURLLabel label("Сайт", QUrl("https://example.org/player"));
        QSignalSpy opened(&label, &noctiva::ui::TWsURLLabel::opened);
        label.resize(100, 20);
        label.show();
        QVERIFY(label.font().underline());
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);

        sendMouse(&label, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        sendMouse(&label, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
        // Press and release inside the label open the URL once and emit opened.
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("https://example.org/player")});
        QCOMPARE(opened.count(), 1);
        // From the keyboard too.
        QTest::keyClick(&label, Qt::Key_Space);
        QCOMPARE(catcher.urls.size(), 2);
        // A release outside the label (the click was taken back) opens nothing.
        sendMouse(&label, QEvent::MouseButtonRelease, QPoint(500, 5), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(catcher.urls.size(), 2);
        // No URL, nothing opened.
        label.setUrl(QUrl());
        QVERIFY(!label.openUrl());
        // Removed so the handler does not outlive catcher or reach other tests.
        QDesktopServices::unsetUrlHandler("https");
    }

    // Checks that menus and submenus share the bar's style, how a selected item is drawn, and that
    // deleting the bar leaves its menus usable.
    void menusAndSubmenusGetTheFlatLook() {
        QWidget window;
        // Made with new so it can be deleted before the menus below.
        auto* bar = new noctiva::ui::TMainMenuXP(&window);
        QMenu* file = bar->addMenu("Файл");
        QMenu* recent = file->addMenu("Недавние");
        QMenu* later = new QMenu("Загрузить профиль", &window);
        file->addMenu(later);
        // Submenus made by name and menus added as objects both take the bar's style.
        QCOMPARE(file->style(), &bar->xpStyle());
        QCOMPARE(recent->style(), &bar->xpStyle());
        QCOMPARE(later->style(), &bar->xpStyle());
        QMenu popup;
        // applyTo gives a menu outside the bar the same style.
        bar->applyTo(&popup);
        QCOMPARE(popup.style(), &bar->xpStyle());

        // A selected item: dark blue frame, light blue-grey inside.
        QAction* open = file->addAction("Открыть...");
        file->addAction("Сохранить");
        file->setActiveAction(open);
        const QImage image = file->grab().toImage();
        const QRect rect = file->actionGeometry(open);
        QCOMPARE(image.pixelColor(rect.left() + 5, rect.top()), QColor(0, 0, 128));
        QCOMPARE(image.pixelColor(rect.right() - 2, rect.top() + 2), QColor(182, 189, 210));
        const QRect other = file->actionGeometry(file->actions().last());
        // An unselected item keeps a white background.
        QCOMPARE(image.pixelColor(other.right() - 3, other.center().y()), QColor(Qt::white));

        // The bar may go first: the menus it styled fall back to the application's look.
        delete bar;
        QVERIFY(popup.style() != nullptr);
        // Grabbing repaints the popup after the bar is gone.
        popup.grab();
    }
};

namespace noctiva::uitest {
// Runs every test in ControlsTest with the given command line; the result is non-zero when a test
// failed.
int runControlsTests(int argc, char** argv) {
    ControlsTest test;
    return QTest::qExec(&test, argc, argv);
}
}  // namespace noctiva::uitest

#include "controls_test.moc"
