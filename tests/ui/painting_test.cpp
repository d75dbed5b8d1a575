// Painting the engine's drawing steps: the raster rules, the spectrum and the level meters, and
// the greyed images of disabled menu items.
#include <QtTest>

#include "engine/draw_ops.hpp"
#include "ui/draw_ops_painter.hpp"
#include "ui/level_meter.hpp"
#include "ui/main_menu_xp.hpp"
#include "ui/spectrum_view.hpp"
#include "ui_tests.hpp"

using noctiva::engine::DrawOp;
using noctiva::engine::Rgb;

namespace {

QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

int countColour(const QImage& image, const QColor& colour, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class PaintingTest : public QObject {
    Q_OBJECT
  private slots:
    void stepsFollowTheRasterRules() {
        const QColor white(Qt::white);
        QImage image = blank(10, 10);
        // A line leaves out its end point, whichever way it runs.
        noctiva::ui::paintDrawOps(image,
                                  {DrawOp{DrawOp::Kind::Line, 1, 1, 4, 1, Rgb(255, 255, 255), 0},
                                   DrawOp{DrawOp::Kind::Line, 8, 8, 8, 5, Rgb(255, 255, 255), 0}});
        QCOMPARE(countColour(image, white, QRect(0, 1, 10, 1)), 3);
        QCOMPARE(image.pixelColor(4, 1), QColor(Qt::black));
        QCOMPARE(image.pixelColor(8, 8), white);
        QCOMPARE(image.pixelColor(8, 5), QColor(Qt::black));
        QCOMPARE(countColour(image, white, QRect(8, 0, 1, 10)), 3);

        // A rectangle covers its left and top edges, not its right and bottom ones.
        image = blank(10, 10);
        noctiva::ui::paintDrawOps(image,
                                  {DrawOp{DrawOp::Kind::Fill, 2, 3, 5, 7, Rgb(255, 0, 0), 0}});
        QCOMPARE(countColour(image, QColor(255, 0, 0), image.rect()), 3 * 4);
        QCOMPARE(image.pixelColor(2, 3), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(5, 3), QColor(Qt::black));
        QCOMPARE(image.pixelColor(2, 7), QColor(Qt::black));

        // Colours are 0x00BBGGRR; a framed rectangle has its frame inside that area.
        image = blank(6, 6);
        noctiva::ui::paintDrawOps(
            image, {DrawOp{DrawOp::Kind::FramedRect, 0, 0, 6, 6, Rgb(0, 0, 0), Rgb(10, 20, 30)},
                    DrawOp{DrawOp::Kind::Pixel, 2, 2, 2, 2, 0xFF0000, 0}});
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::black));
        QCOMPARE(image.pixelColor(3, 3), QColor(10, 20, 30));
        QCOMPARE(image.pixelColor(2, 2), QColor(0, 0, 255));

        // Steps outside the image are cut off, never written out of bounds.
        noctiva::ui::paintDrawOps(image, {DrawOp{DrawOp::Kind::Fill, -50, -50, 100, 100, 0, 0},
                                          DrawOp{DrawOp::Kind::Line, -5, 3, 50, 3, 0xFFFFFF, 0},
                                          DrawOp{DrawOp::Kind::Pixel, 99, 99, 99, 99, 0, 0},
                                          DrawOp{DrawOp::Kind::Fill, 40, 1, 45, 3, 0, 0},
                                          DrawOp{DrawOp::Kind::Fill, 1, -9, 3, -2, 0, 0},
                                          DrawOp{DrawOp::Kind::FramedRect, 20, 20, 30, 30, 0, 0}});
        QCOMPARE(countColour(image, white, image.rect()), 6);
    }

    void spectrumShowsBarsAndSinkingPeaks() {
        // The window's settings over its 187 x 51 paint box.
        noctiva::ui::TSpectrumView view(187, 51);
        view.setObjectName("PaintFrame");
        noctiva::engine::TSpectrum& s = view.spectrum();
        s.Mode = 1;
        s.MaxHeight = 35;
        s.Step = 2;
        s.BarWidth = 2;
        s.PeakColor = Rgb(13, 170, 255);
        s.BarColor = Rgb(255, 255, 12);
        std::array<float, 513> data{};
        data[5] = 0.1f;       // band 0: above the cap, a full bar
        data[7] = 0.015625f;  // band 1: 7.8 pixels, 7 drawn
        view.DrawSpectrum(data, 1, -1);
        const QImage& frame = view.frame();
        const QColor bar(255, 255, 12);
        const QColor peak(13, 170, 255);
        const int h = 51;
        // Band 0: 2 pixels wide at x = 1, standing on y = H - 2 (y offset -1), 35 high.
        QCOMPARE(countColour(frame, bar, QRect(1, 0, 2, h)), 2 * 35);
        QCOMPARE(frame.pixelColor(1, h - 2), bar);
        QCOMPARE(frame.pixelColor(1, h - 1), QColor(Qt::black));
        QCOMPARE(countColour(frame, bar, QRect(4, 0, 2, h)), 2 * 7);
        QCOMPARE(countColour(frame, bar, QRect(7, 0, 180, h)), 0);

        // Silence: bars sink 3 pixels a frame, peak marks 1.
        data.fill(0.0f);
        view.DrawSpectrum(data, 1, -1);
        QCOMPARE(countColour(view.frame(), bar, QRect(1, 0, 2, h)), 2 * 32);
        QCOMPARE(countColour(view.frame(), peak, QRect(1, 0, 2, h)), 2);
        QCOMPARE(view.frame().pixelColor(1, h - 1 - 34), peak);
        // The frame reaches the screen as it was drawn.
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, view.frame());
    }

    void levelMeterDrawsOnlyWhenTheLevelChanges() {
        noctiva::ui::TLevelMeter meter;
        QCOMPARE(meter.size(), QSize(13, 109));
        // Level 0: a white field in a black frame, nothing more.
        QCOMPARE(countColour(meter.image(), QColor(Qt::white), QRect(1, 1, 11, 107)), 11 * 107);
        QCOMPARE(meter.image().pixelColor(0, 0), QColor(Qt::black));

        meter.setLevel(100);
        const QImage full = meter.image();
        // Green at the bottom, red towards the top, the colour of a line set by its height.
        const QColor bottom = full.pixelColor(5, 107);
        QVERIFY2(bottom.green() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
        const QColor top = full.pixelColor(5, 3);
        QVERIFY2(top.red() > 200 && top.green() < 60, qPrintable(top.name()));

        meter.setLevel(50);
        const QImage half = meter.image();
        const QColor halfBottom = half.pixelColor(5, 107);
        QVERIFY2(halfBottom.green() > 200 && halfBottom.red() < 60, qPrintable(halfBottom.name()));
        QCOMPARE(half.pixelColor(5, 10), QColor(Qt::white));
        const qint64 key = meter.image().cacheKey();
        meter.setLevel(50);
        QCOMPARE(meter.image().cacheKey(), key);
        meter.setLevel(400);  // clamped
        QCOMPARE(meter.level(), 100);
        QCOMPARE(meter.image(), full);
    }

    void disabledMenuImagesAreGreyed_data() {
        QTest::addColumn<QColor>("in");
        QTest::addColumn<int>("grey");
        QTest::newRow("light") << QColor(200, 200, 200) << 230;
        QTest::newRow("average 161") << QColor(161, 161, 161) << 230;
        QTest::newRow("average 160") << QColor(160, 160, 160) << 230;
        QTest::newRow("dark") << QColor(30, 60, 90) << 130;
        QTest::newRow("black") << QColor(0, 0, 0) << 70;
    }
    void disabledMenuImagesAreGreyed() {
        QFETCH(QColor, in);
        QFETCH(int, grey);
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixelColor(0, 0, in);
        image.setPixelColor(1, 0, QColor(0, 0, 0, 0));
        const QImage out = noctiva::ui::greyedMenuImage(image);
        QCOMPARE(out.pixelColor(0, 0), QColor(grey, grey, grey));
        QCOMPARE(out.pixelColor(1, 0).alpha(), 0);
    }
};

namespace noctiva::uitest {
int runPaintingTests(int argc, char** argv) {
    PaintingTest test;
    return QTest::qExec(&test, argc, argv);
}
}  // namespace noctiva::uitest

#include "painting_test.moc"
