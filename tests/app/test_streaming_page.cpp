// The streaming page of the settings dialog and the window's air outputs: settings kept in
// "system.ini" with the password in a file of the user's own, never shown again; a logger
// switched on records while the window runs; a stream that cannot connect says so in the status
// bar while the window plays on.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/form1.hpp"
#include "app/settings_dialog.hpp"
#include "app/streaming_page.hpp"
#include "support/form_fixture.hpp"
#include "ui/ws_status_bar.hpp"

using noctiva::app::StreamingPage;
using noctiva::app::TForm1;
using noctiva::app::TfrmSettings;
using noctiva::testing::FormFixture;

class TestStreamingPage : public QObject {
    Q_OBJECT

  private:
    // The fixture gives each case a data folder, which init() resets, and collects the messages
    // the window shows to the user; cases read these back through boxes().
    FormFixture fx_;

    // Paths are joined by plain concatenation, so dataFolder() must already end with a separator
    // for these files to land inside it.
    QString file(const char* name) const {
        return QString::fromStdString(fx_.dataFolder()) + QLatin1String(name);
    }
    // A missing or unreadable file reads as empty, so a contains() check on it fails instead of
    // erroring.
    QByteArray read(const char* name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const char* name, const QByteArray& text) {
        // The data folder is created first so a case can seed files before any window has made it;
        // a failed open marks the case failed through QVERIFY, which returns only from this
        // helper.
        QDir().mkpath(QString::fromStdString(fx_.dataFolder()));
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    template <typename T>
    static T* child(QWidget& page, const char* name) {
        // Looks the control up by object name anywhere under the page; a missing one aborts the
        // whole run with qFatal, so callers use the result without checking it.
        auto* widget = page.findChild<T*>(QLatin1String(name));
        if (widget == nullptr) {
            qFatal("no control %s", name);
        }
        return widget;
    }
    static QString airStatus(TForm1& window) {
        // With no such label the text is empty, so the timed checks on it fail on timeout rather
        // than crash.
        auto* label = window.findChild<QLabel*>(QStringLiteral("AirStatus"));
        return label != nullptr ? label->text() : QString();
    }

    // Runs `act` on the settings dialog once it is up; the dialog is closed afterwards if `act`
    // left it open.
    static void withSettings(TForm1& window, std::function<void(TfrmSettings&)> act) {
        // The timer is parented to the application and started before the action is triggered: if
        // the dialog runs modally, trigger() returns only once it has closed, so the check has to
        // be scheduled already and runs from the dialog's own event loop.
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
            // Each 10 ms tick looks at the active modal widget and does nothing until that widget
            // is a TfrmSettings.
            if (auto* dialog = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget())) {
                // The timer is stopped before act runs, since act may click buttons that spin the
                // event loop and would otherwise fire this handler again.
                poll->stop();
                poll->deleteLater();
                act(*dialog);
                // Rejecting ends the modal loop so trigger() can return; if act already closed the
                // dialog, nothing more is done.
                if (dialog->isVisible()) {
                    dialog->reject();
                }
            }
        });
        poll->start(10);
        FormFixture::find<QAction>(window, "aSettings")->trigger();
    }

  private slots:
    void initTestCase() { QVERIFY(fx_.setUp(0)); }
    void init() { fx_.reset(); }

    void settingsAreWrittenAndThePasswordIsNeverShownAgain() {
        // An [Options] section is seeded so the save can be checked to keep settings outside the
        // page's own sections.
        write("system.ini", "[Options]\r\nSampleRate=48000\r\n");
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        StreamingPage page(fx_.dataFolder(), window->boxes());
        page.load();
        QVERIFY(!child<QCheckBox>(page, "cbStream")->isChecked());
        QVERIFY(!child<QCheckBox>(page, "cbLogger")->isChecked());
        child<QCheckBox>(page, "cbStream")->setChecked(true);
        auto* host = child<QLineEdit>(page, "edStreamHost");
        host->clear();
        noctiva::testing::typeText(host, QStringLiteral("radio.example.org"));
        child<QSpinBox>(page, "edStreamPort")->setValue(8010);
        child<QComboBox>(page, "cbStreamCodec")->setCurrentText(QStringLiteral("opus"));
        auto* password = child<QLineEdit>(page, "edStreamPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        noctiva::testing::typeText(password, QStringLiteral("hackme-123"));
        child<QCheckBox>(page, "cbLogger")->setChecked(true);
        child<QSpinBox>(page, "edKeepDays")->setValue(7);
        QVERIFY(page.save());
        // A successful save shows no message.
        QVERIFY(fx_.boxes().empty());

        const QByteArray ini = read("system.ini");
        QVERIFY(ini.contains("[Streaming]"));
        QVERIFY(ini.contains("Host=radio.example.org"));
        QVERIFY(ini.contains("Port=8010"));
        QVERIFY(ini.contains("Codec=opus"));
        QVERIFY(ini.contains("KeepDays=7"));
        QVERIFY(ini.contains("SampleRate=48000"));
        // The password text must appear nowhere in system.ini; it is stored in stream.key with a
        // trailing newline instead.
        QVERIFY(!ini.contains("hackme"));
        QCOMPARE(read("stream.key"), QByteArray("hackme-123\n"));
        struct stat st {};
        QCOMPARE(::stat(file("stream.key").toLocal8Bit().constData(), &st), 0);
        // Only the owner may read and write the key file: 0600 leaves group and others no access.
        QCOMPARE(st.st_mode & 0777, 0600u);

        // Opened again: the password stays hidden, and saving without typing keeps it.
        StreamingPage again(fx_.dataFolder(), window->boxes());
        again.load();
        QCOMPARE(child<QLineEdit>(again, "edStreamPassword")->text(), QString());
        QCOMPARE(child<QLineEdit>(again, "edStreamPassword")->placeholderText(),
                 QStringLiteral("(сохранён)"));
        QCOMPARE(child<QComboBox>(again, "cbStreamCodec")->currentText(), QStringLiteral("opus"));
        QVERIFY(again.save());
        QCOMPARE(read("stream.key"), QByteArray("hackme-123\n"));
    }

    void aStreamWithoutPasswordIsRefusedAndNothingIsWritten() {
        write("system.ini", "[Options]\r\nSampleRate=44100\r\n");
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        StreamingPage page(fx_.dataFolder(), window->boxes());
        page.load();
        child<QCheckBox>(page, "cbStream")->setChecked(true);
        QVERIFY(!page.save());
        // Exactly one message, and it names the password, while system.ini still has no
        // [Streaming] section.
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
        QVERIFY(QString::fromStdString(fx_.boxes().front()).contains(QStringLiteral("password")));
        QVERIFY(!read("system.ini").contains("[Streaming]"));
    }

    // "ОК" with a stream that cannot work keeps the dialog open with everything as typed; once
    // mended, the settings are written and the logger starts at once.
    void theDialogStaysOpenOnABadStreamAndStartsTheOutputsWhenMended() {
        write("system.ini", "[Options]\r\nSampleRate=44100\r\n");
        std::unique_ptr<TForm1> window = fx_.makeWindow();
        QVERIFY(window);
        // The dialog's state between the two clicks is captured here, because it can only be
        // checked after the dialog has closed.
        bool stayedOpen = false;
        withSettings(*window, [&](TfrmSettings& d) {
            child<QCheckBox>(d, "cbStream")->setChecked(true);
            child<QCheckBox>(d, "cbLogger")->setChecked(true);
            auto* ok = child<QPushButton>(d, "Button1");
            QTest::mouseClick(ok, Qt::LeftButton);
            // The first OK, with streaming on and no password, is refused: the dialog must still
            // be visible, with the logger box still checked as typed.
            stayedOpen = d.isVisible() && child<QCheckBox>(d, "cbLogger")->isChecked();
            // Switching streaming off mends it; the second OK saves and closes the dialog.
            child<QCheckBox>(d, "cbStream")->setChecked(false);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 5000);
        QVERIFY(stayedOpen);
        // The single message is the refusal from the first click; the second save adds none.
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
        QVERIFY(read("system.ini").contains("[Logger]"));
        QTRY_VERIFY_WITH_TIMEOUT(airStatus(*window).contains(QStringLiteral("Запись: идёт")), 5000);
    }

    void theLoggerRecordsWhileTheWindowRunsAndAnUnreachableServerIsShown() {
        // Both outputs are enabled from startup; the stream points at a local port the test
        // expects nothing to answer on, so it cannot connect.
        write("system.ini",
              "[Options]\r\nSampleRate=44100\r\n[Logger]\r\nEnabled=1\r\nCodec=mp3\r\n"
              "[Streaming]\r\nEnabled=1\r\nHost=127.0.0.1\r\nPort=9\r\nMount=/x\r\n");
        write("stream.key", "pw\n");
        {
            std::unique_ptr<TForm1> window = fx_.makeWindow();
            QVERIFY(window);
            QTRY_VERIFY_WITH_TIMEOUT(airStatus(*window).contains(QStringLiteral("Запись: идёт")),
                                     5000);
            QTRY_VERIFY_WITH_TIMEOUT(
                airStatus(*window).contains(QStringLiteral("Вещание: нет связи")), 5000);
            // The status text must never echo the password read from stream.key.
            QVERIFY(!airStatus(*window).contains(QStringLiteral("pw")));
            // The wait lets the logger write audio; the window is destroyed at the end of this
            // block, so the recording is finished before its file is measured.
            QTest::qWait(500);
        }
        const QStringList files =
            QDir(file("Logger")).entryList({QStringLiteral("*.mp3")}, QDir::Files);
        // Exactly one .mp3 in the Logger subfolder, larger than 1000 bytes, shows that audio was
        // actually recorded.
        QCOMPARE(files.size(), 1);
        QVERIFY(QFileInfo(file("Logger") + QLatin1Char('/') + files.front()).size() > 1000);
    }
};

QTEST_MAIN(TestStreamingPage)
#include "test_streaming_page.moc"
