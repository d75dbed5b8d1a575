// Loudness levelling in the player: the settings page that switches it and sets the target,
// the profile that keeps it, and the lists' tracks measured in the background into the cache.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/form1.hpp"
#include "app/settings_dialog.hpp"
#include "automation/profile_capture.hpp"
#include "config/loudness_cache.hpp"
#include "support/form_fixture.hpp"

using noctiva::app::TForm1;
using noctiva::app::TfrmSettings;
using noctiva::testing::FormFixture;

namespace {

// Runs `act` on the settings dialog once it is up; `act` closes it (else it is cancelled).
void withSettings(TForm1& window, std::function<void(TfrmSettings&)> act) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        if (auto* dialog = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*dialog);
            if (dialog->isVisible()) {
                dialog->reject();
            }
        }
    });
    poll->start(10);
    FormFixture::find<QAction>(window, "aSettings")->trigger();
}

}  // namespace

class TestLoudness : public QObject {
    Q_OBJECT

  private:
    FormFixture fx_;

    QString cacheFile() const {
        return QString::fromStdString(noctiva::config::loudnessCachePath(fx_.dataFolder()));
    }

  private slots:
    void initTestCase() { QVERIFY(fx_.setUp(2)); }
    void init() { fx_.reset(); }

    // Off at the usual -16 LUFS on a fresh profile; "ОК" puts the page's choice in force and
    // into the profile, "Отмена" leaves it as it was.
    void pageSwitchesLevellingAndTheProfileKeepsIt() {
        auto window = fx_.makeWindow();
        QVERIFY(window);
        for (const bool accept : {false, true}) {
            withSettings(*window, [accept](TfrmSettings& d) {
                auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
                QCOMPARE(tabs->tabText(tabs->count() - 2), QStringLiteral("Громкость"));
                auto* on = d.findChild<QCheckBox*>(QStringLiteral("cbLoudness"));
                auto* target = d.findChild<QSpinBox*>(QStringLiteral("seLoudnessTarget"));
                QVERIFY(on && target);
                QVERIFY(!on->accessibleName().isEmpty() && !target->accessibleName().isEmpty());
                QVERIFY(!on->isChecked());
                QCOMPARE(target->value(), -16);
                QVERIFY(!target->isEnabled());
                QCOMPARE(target->minimum(), -30);
                QCOMPARE(target->maximum(), -10);
                on->setChecked(true);
                QVERIFY(target->isEnabled());
                target->setValue(-20);
                QTest::mouseClick(d.findChild<QPushButton*>(accept ? QStringLiteral("Button1")
                                                                   : QStringLiteral("Button3")),
                                  Qt::LeftButton);
            });
            QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
            const noctiva::engine::Levelling levelling = window->audioContext().GetLevelling();
            QCOMPARE(levelling.enabled, accept);
            QCOMPARE(levelling.target, accept ? -20.0 : -16.0);
        }
        const noctiva::config::Profile saved = noctiva::automation::CaptureProfile(
            window->playout(), noctiva::config::defaultProfile(fx_.dataFolder()));
        QVERIFY(saved.Loudness.Enabled);
        QCOMPARE(saved.Loudness.Target, -20);
    }

    // Rows added to Master are measured on the worker and kept in the cache for the next start.
    void addedTracksAreMeasuredInTheBackground() {
        auto window = fx_.makeWindow();
        QVERIFY(window);
        FormFixture::fillMaster(*window, fx_.tones());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cacheFile()), 10000);
        QFile file(cacheFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        for (const QString& tone : fx_.tones()) {
            QVERIFY2(text.contains(tone.toUtf8()), text.constData());
        }
    }

    // A damaged cache is set aside with a word to the operator; the window starts as usual.
    void damagedCacheIsToldAndIgnored() {
        QDir().mkpath(QFileInfo(cacheFile()).absolutePath());
        QFile file(cacheFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("garbage\n");
        file.close();
        auto window = fx_.makeWindow();
        QVERIFY(window);
        bool told = false;
        for (const std::string& box : fx_.boxes()) {
            told = told || box.find("Loudness.txt") != std::string::npos;
        }
        QVERIFY(told);
    }
};

QTEST_MAIN(TestLoudness)
#include "test_loudness.moc"
