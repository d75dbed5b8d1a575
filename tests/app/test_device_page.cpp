// The device page against the private sound server of scripts/with-sound-server.sh: its two null
// sinks are listed under the server's names, a chosen one is written to "system.ini", takes the
// sound at once and is opened by the next window; one that has gone gives way to the default.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string>

#include "app/device_page.hpp"
#include "app/form1.hpp"
#include "support/form_fixture.hpp"
#include "ui/ws_status_bar.hpp"

using noctiva::app::DevicePage;
using noctiva::app::TForm1;
using noctiva::audio::Backend;
using noctiva::testing::FormFixture;

class TestDevicePage : public QObject {
    Q_OBJECT

  private:
    FormFixture fx_;

    QString systemIni() const { return QString::fromStdString(fx_.dataFolder() + "system.ini"); }
    void writeSystemIni(const QByteArray& text) {
        QDir().mkpath(QString::fromStdString(fx_.dataFolder()));
        QFile file(systemIni());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray readSystemIni() const {
        QFile file(systemIni());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString statusText(TForm1& window) {
        return FormFixture::find<noctiva::ui::TWsStatusBar>(window, "StatusBar1")
            ->panelLabel(0)
            ->text();
    }
    // The moves the page asked for are over, boxes and all.
    static bool moved(TForm1& window) {
        return QTest::qWaitFor([&] { return !window.deviceSwitcher().busy(); }, 5000);
    }
    static QString pactl(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral("pactl"), args);
        process.waitForFinished(5000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

  private slots:
    void initTestCase() { QVERIFY(fx_.setUp(0)); }
    void init() { fx_.reset(); }

    void theChosenDeviceIsWrittenPlaysAtOnceAndOpensAtTheNextStart() {
        writeSystemIni("[Options]\r\nSampleRate=44100\r\nPriority=1\r\n[Custom]\r\nKeep=me\r\n");
        std::unique_ptr<TForm1> window = fx_.makeWindow(Backend::PortAudio);
        QVERIFY(window);
        QVERIFY(!window->soundDeviceMissing());
        QCOMPARE(window->audioContext().Audio().outputDeviceId(), std::string());

        DevicePage page(fx_.dataFolder(), &window->deviceSwitcher(), window->boxes());
        page.load();
        auto* output = page.findChild<QComboBox*>(QStringLiteral("cbOutputDevice"));
        auto* input = page.findChild<QComboBox*>(QStringLiteral("cbInputDevice"));
        QVERIFY(output && input);
        QCOMPARE(output->accessibleName(), QStringLiteral("Устройство вывода"));
        QCOMPARE(input->accessibleName(), QStringLiteral("Линейный вход"));
        // The system default first, named after the sink it is now.
        QCOMPARE(output->itemData(0).toString(), QString());
        QCOMPARE(output->itemText(0), QStringLiteral("По умолчанию (Null Output)"));
        const int null = output->findData(QStringLiteral("noctiva_null"));
        const int second = output->findData(QStringLiteral("noctiva_second"));
        QVERIFY(null > 0 && second > 0);
        QCOMPARE(output->itemText(null), QStringLiteral("Null Output"));
        QCOMPARE(output->itemText(second), QStringLiteral("Second"));
        QCOMPARE(output->currentIndex(), 0);
        QVERIFY(input->findData(QStringLiteral("noctiva_second.monitor")) > 0);

        output->setCurrentIndex(second);
        input->setCurrentIndex(input->findData(QStringLiteral("noctiva_second.monitor")));
        QVERIFY(page.save());
        // The move, its fades and the wait for the old device's last sound, happen after the
        // page has handed it over: the window's thread goes on meanwhile.
        QVERIFY(window->deviceSwitcher().busy());
        QVERIFY(moved(*window));
        QVERIFY(fx_.boxes().empty());
        QCOMPARE(window->audioContext().Audio().outputDeviceId(), std::string("noctiva_second"));
        QCOMPARE(window->audioContext().Audio().recordDeviceId(),
                 std::string("noctiva_second.monitor"));
        QCOMPARE(readSystemIni(),
                 QByteArray("[Options]\r\nSampleRate=44100\r\nPriority=1\r\n"
                            "OutputDevice=noctiva_second\r\nInputDevice=noctiva_second.monitor\r\n"
                            "OutputBufferMs=200\r\n[Custom]\r\nKeep=me\r\n"));
        QVERIFY(window->close());
        window.reset();

        std::unique_ptr<TForm1> again = fx_.makeWindow(Backend::PortAudio);
        QVERIFY(again);
        QCOMPARE(again->audioContext().Audio().outputDeviceId(), std::string("noctiva_second"));
        QCOMPARE(again->audioContext().Audio().recordDeviceId(),
                 std::string("noctiva_second.monitor"));
        QVERIFY(!statusText(*again).contains(QStringLiteral("не найден")));
        DevicePage reread(fx_.dataFolder(), &again->deviceSwitcher(), again->boxes());
        reread.load();
        QCOMPARE(reread.findChild<QComboBox*>(QStringLiteral("cbOutputDevice"))->currentText(),
                 QStringLiteral("Second"));
        QCOMPARE(again->audioContext().Options().outputLatencyMs, 200);

        // The device buffer: shown, stored, and opened with by the next window.
        auto* buffer = reread.findChild<QSpinBox*>(QStringLiteral("seOutputBuffer"));
        QVERIFY(buffer);
        QCOMPARE(buffer->value(), 200);
        QCOMPARE(buffer->minimum(), 50);
        QCOMPARE(buffer->maximum(), 1000);
        buffer->setValue(500);
        QVERIFY(reread.save());
        QVERIFY(readSystemIni().contains("OutputBufferMs=500\r\n"));
        QVERIFY(again->close());
        again.reset();
        std::unique_ptr<TForm1> third = fx_.makeWindow(Backend::PortAudio);
        QVERIFY(third);
        QCOMPARE(third->audioContext().Options().outputLatencyMs, 500);
        const int rate = third->audioContext().Audio().sampleRate();
        QVERIFY(third->audioContext().Audio().outputLatencyFrames() >= rate * 3 / 8);
        QVERIFY(third->close());
    }

    void aStoredDeviceThatIsGoneGivesWayToTheDefault() {
        writeSystemIni("[Options]\r\nOutputDevice=noctiva_gone\r\nInputDevice=gone_input\r\n");
        std::unique_ptr<TForm1> window = fx_.makeWindow(Backend::PortAudio);
        QVERIFY(window);
        QVERIFY(!window->soundDeviceMissing());
        QCOMPARE(window->audioContext().Audio().outputDeviceId(), std::string());
        QCOMPARE(statusText(*window),
                 QStringLiteral("Устройство вывода «noctiva_gone» не найдено, звук идёт на "
                                "устройство по умолчанию; Линейный вход «gone_input» не найден, "
                                "записывается вход по умолчанию"));
        QVERIFY(fx_.boxes().empty());

        // The page shows the stored name rather than dropping it unseen, and keeps it when saved
        // untouched (the sound stays on the default, without a box).
        DevicePage page(fx_.dataFolder(), &window->deviceSwitcher(), window->boxes());
        page.load();
        auto* output = page.findChild<QComboBox*>(QStringLiteral("cbOutputDevice"));
        QCOMPARE(output->currentText(), QStringLiteral("noctiva_gone (нет в системе)"));
        QVERIFY(page.save());
        QVERIFY(moved(*window));
        QVERIFY(readSystemIni().contains("OutputDevice=noctiva_gone\r\n"));
        QVERIFY(fx_.boxes().empty());
        QCOMPARE(window->audioContext().Audio().outputDeviceId(), std::string());
        // Choosing the default moves nothing that is not already there, and clears the name.
        output->setCurrentIndex(0);
        QVERIFY(page.save());
        QVERIFY(moved(*window));
        QVERIFY(readSystemIni().contains("OutputDevice=\r\n"));
        QVERIFY(fx_.boxes().empty());
        QVERIFY(window->close());
    }

    // A device listed when the page opened but gone when it is chosen: the sound stays where it
    // was and the operator is told.
    void aDeviceThatLeavesWhileChosenLeavesTheSoundWhereItWas() {
        std::unique_ptr<TForm1> window = fx_.makeWindow(Backend::PortAudio);
        QVERIFY(window);
        const QString module =
            pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                   QStringLiteral("sink_name=noctiva_brief"),
                   QStringLiteral("sink_properties=device.description=Brief")});
        QVERIFY(!module.isEmpty());
        DevicePage page(fx_.dataFolder(), &window->deviceSwitcher(), window->boxes());
        page.load();
        auto* output = page.findChild<QComboBox*>(QStringLiteral("cbOutputDevice"));
        const int brief = output->findData(QStringLiteral("noctiva_brief"));
        pactl({QStringLiteral("unload-module"), module});
        QVERIFY(brief > 0);
        output->setCurrentIndex(brief);
        QVERIFY(page.save());
        QVERIFY(moved(*window));
        QCOMPARE(window->audioContext().Audio().outputDeviceId(), std::string());
        QCOMPARE(fx_.boxes().size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(fx_.boxes().front()),
                 QStringLiteral("Noctiva: Устройство вывода «Brief» не удалось открыть.\r\nЗвук "
                                "идёт на «По умолчанию (Null Output)»."));
        QVERIFY(window->close());
    }
};

int main(int argc, char** argv) {
    // Registered to run under the private sound server; without one there is nothing to list.
    if (qEnvironmentVariableIsEmpty("NOCTIVA_SOUND_SERVER")) {
        std::puts("SKIP: needs the sound server that scripts/with-sound-server.sh starts");
        return 77;
    }
    QApplication app(argc, argv);
    TestDevicePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_device_page.moc"
