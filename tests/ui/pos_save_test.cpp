// The window position store's pure parts: the 16 stored bytes and where a stored place goes
// when the screens have changed since it was stored.
#include <QTest>
#include <vector>

#include "ui/ws_pos_save.hpp"
#include "ui_tests.hpp"

using noctiva::ui::decodePosData;
using noctiva::ui::encodePosData;
using noctiva::ui::pullOntoScreens;

using Screens = std::vector<QRect>;

namespace {

// Run through runPosSaveTests below rather than through its own test main.
class PosSaveTest : public QObject {
    Q_OBJECT
  private slots:
    // Round-trips a rectangle with a negative x and a large height, then checks that decoding
    // needs exactly 16 bytes: one byte short or one byte extra gives an empty optional.
    void posDataBytes() {
        const QByteArray bytes = encodePosData(QRect(-8, 300, 240, 0x01020304));
        QCOMPARE(bytes, QByteArray("\xF8\xFF\xFF\xFF\x2C\x01\x00\x00\xF0\x00\x00\x00"
                                   "\x04\x03\x02\x01",
                                   16));
        QCOMPARE(decodePosData(bytes), std::optional<QRect>(QRect(-8, 300, 240, 0x01020304)));
        QCOMPARE(decodePosData(bytes.left(15)), std::optional<QRect>());
        QCOMPARE(decodePosData(bytes + '\0'), std::optional<QRect>());
    }

    // Each row gives a stored rectangle, the current screen rectangles and what pullOntoScreens
    // must return; left and right sit side by side, with right starting at x 1920.
    void pullBack_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QRect>("expected");
        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        QTest::newRow("on a screen")
            << QRect(100, 100, 240, 180) << Screens{left} << QRect(100, 100, 240, 180);
        QTest::newRow("on the second screen")
            << QRect(2500, 300, 240, 180) << Screens{left, right} << QRect(2500, 300, 240, 180);
        // A 120 by 80 part stays on the screen, which is enough to keep the place as stored.
        QTest::newRow("partly off, enough on")
            << QRect(1800, 1000, 240, 180) << Screens{left} << QRect(1800, 1000, 240, 180);
        // Only left remains, so x 2500 is pulled back to 1920 - 240 = 1680 to fit the whole width,
        // while y 300 already fits.
        QTest::newRow("second monitor unplugged")
            << QRect(2500, 300, 240, 180) << Screens{left} << QRect(1680, 300, 240, 180);
        // A 10 by 5 corner on the screen is too little, so both edges clamp: x to 1680 and y to
        // 1080 - 180 = 900.
        QTest::newRow("only a sliver left on screen")
            << QRect(1910, 1075, 240, 180) << Screens{left} << QRect(1680, 900, 240, 180);
        QTest::newRow("above and left of everything")
            << QRect(-5000, -400, 240, 180) << Screens{left, right} << QRect(0, 0, 240, 180);
        // Right is nearer, and clamping into it gives x 3200 - 240 = 2960 and y 1024 - 180 = 844.
        QTest::newRow("nearest of two screens")
            << QRect(3400, 1500, 240, 180) << Screens{left, right} << QRect(2960, 844, 240, 180);
        // The size shrinks to the screen's 1280 by 1024, placed at its origin.
        QTest::newRow("larger than the screen it lands on")
            << QRect(4000, 0, 1600, 1200) << Screens{QRect(0, 0, 1280, 1024)}
            << QRect(0, 0, 1280, 1024);
        QTest::newRow("no screens known")
            << QRect(9000, 9000, 240, 180) << Screens{} << QRect(9000, 9000, 240, 180);
    }
    void pullBack() {
        QFETCH(QRect, stored);
        QFETCH(Screens, screens);
        QFETCH(QRect, expected);
        QCOMPARE(pullOntoScreens(stored, screens), expected);
    }
};

}  // namespace

namespace noctiva::uitest {

// Returns the result of QTest::qExec, which is zero when every slot passed.
int runPosSaveTests(int argc, char** argv) {
    PosSaveTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace noctiva::uitest

#include "pos_save_test.moc"
