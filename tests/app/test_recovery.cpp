// The air after a crash: a player (this program run again as a child, its window on the null
// backend) is killed with SIGKILL while an entry plays; the next start resumes Master and that
// entry within a second of where it was. A clean close leaves nothing to resume.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "automation/recovery_journal.hpp"
#include "support/form_fixture.hpp"

using noctiva::testing::FormFixture;

namespace {

constexpr const char* kChildFlag = "--air-child";

bool writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child: the player on the data folder, Master filled with the given files and the second
// one on air; its position printed every 50 ms until it is killed.
int runAirChild(const std::string& dataFolder, const QStringList& files) {
    noctiva::app::FormOptions options;
    options.dataFolder = dataFolder;
    options.backend = noctiva::audio::Backend::Null;
    options.boxes = std::make_unique<noctiva::testing::RecordedBoxes>(
        std::make_shared<std::vector<std::string>>());
    options.trayIcon = false;
    noctiva::app::TForm1 window(std::move(options));
    window.show();
    if (!QTest::qWaitFor([&] { return window.startupDone(); }, 5000)) {
        return 3;
    }
    // The start-up's look at the journal runs from the event loop right after the first tick and
    // ends by writing the journal anew: Master is filled only after it.
    const QString journal = QString::fromStdString(dataFolder) + QStringLiteral("Recovery.jnl");
    if (!QTest::qWaitFor([&] { return QFile::exists(journal); }, 5000)) {
        return 4;
    }
    FormFixture::fillMaster(window, {files.begin(), files.end()});
    window.lists().master().setHighlighted(1);
    window.playout().aPlay();
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, &window, [&window] {
        std::printf("pos %d\n", static_cast<int>(window.playout().CurrentDeck().GetPosition()));
        std::fflush(stdout);
    });
    report.start(50);
    return QApplication::exec();
}

}  // namespace

class TestRecovery : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { QVERIFY(fx_.setUp(0)); }
    void aKilledPlayerResumesItsEntryAndACleanCloseLeavesNothing();
    void withoutTheSettingTheOperatorIsAskedAndABadJournalIsReported_data();
    void withoutTheSettingTheOperatorIsAskedAndABadJournalIsReported();

  private:
    FormFixture fx_;
};

void TestRecovery::aKilledPlayerResumesItsEntryAndACleanCloseLeavesNothing() {
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << fx_.path() + QStringLiteral("/long%1.wav").arg(i + 1);
        QVERIFY(noctiva::testing::makeTone(files.back(), 10.0, 440 * (i + 1)));
    }
    fx_.reset();
    const QString data = QString::fromStdString(fx_.dataFolder());
    QVERIFY(writeText(data + QStringLiteral("system.ini"),
                      "[Integration]\r\nResumeWithoutAsking=1\r\n"));

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QString::fromLatin1(kChildFlag), data};
    args << files;
    child.start(QCoreApplication::applicationFilePath(), args);
    QVERIFY(child.waitForStarted(5000));
    // Killed once it has played 1.5 s of its entry: the position it printed last is where the
    // air was.
    int lastPosition = -1;
    QVERIFY(QTest::qWaitFor(
        [&] {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("pos ")) {
                    lastPosition = line.mid(4).toInt();
                }
            }
            if (lastPosition >= 1500) {
                child.kill();
                return true;
            }
            return child.state() == QProcess::NotRunning;
        },
        15000));
    QVERIFY(child.waitForFinished(5000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(lastPosition >= 1500, "the child never played its entry");

    auto window = fx_.makeWindow();
    QVERIFY(window);
    const std::string second = files[1].toStdString();
    QTRY_COMPARE(window->playout().CurrentDeck().GetFileName(), second);
    const int resumedAt = window->playout().CurrentDeck().GetPosition();
    qInfo("killed at %d ms into the entry, resumed at %d ms", lastPosition, resumedAt);
    QVERIFY2(
        resumedAt >= lastPosition - 1000 && resumedAt <= lastPosition + 1000,
        qPrintable(
            QStringLiteral("killed at %1 ms, resumed at %2 ms").arg(lastPosition).arg(resumedAt)));
    QCOMPARE(window->lists().master().size(), 3);
    QCOMPARE(window->lists().master().highlighted(), 1);
    QCOMPARE(window->lists().master().fields(2).FileName, files[2].toStdString());
    QVERIFY(fx_.boxes().empty());

    // A clean close: the journal goes, and the next start finds nothing to resume (Master comes
    // back with the profile, as after every clean close, with nothing on air).
    const QString journal = data + QStringLiteral("Recovery.jnl");
    QTRY_VERIFY(QFile::exists(journal));
    window->close();
    QVERIFY(!QFile::exists(journal));
    window.reset();
    window = fx_.makeWindow();
    QVERIFY(window);
    // The start-up's look at the journal is over once it has written a new one.
    QTRY_VERIFY(QFile::exists(journal));
    QCOMPARE(window->lists().master().size(), 3);
    QCOMPARE(window->lists().master().highlighted(), -1);
    QCOMPARE(window->playout().CurrentDeck().GetFileName(), std::string());
    QVERIFY(fx_.boxes().empty());
}

void TestRecovery::withoutTheSettingTheOperatorIsAskedAndABadJournalIsReported_data() {
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("box");
    QTest::newRow("unclean, asked (and declined)")
        << QByteArray(
               "Noctiva recovery journal 1\nclean=0\nmaster=noname\nindex=0\n"
               "file=/music/a.wav\nposition=5000\nrepeat=0\nbreak=0\nshuffle=0\n"
               "repeatList=0\n")
        << QStringLiteral("Возобновить эфир");
    QTest::newRow("unreadable") << QByteArray("Noctiva recovery journal 1\nclean=0\nindex=")
                                << QStringLiteral("не удалось прочитать");
}

void TestRecovery::withoutTheSettingTheOperatorIsAskedAndABadJournalIsReported() {
    QFETCH(QByteArray, journal);
    QFETCH(QString, box);
    fx_.reset();
    const QString data = QString::fromStdString(fx_.dataFolder());
    QVERIFY(writeText(data + QStringLiteral("Recovery.jnl"), journal));
    QVERIFY(writeText(data + QStringLiteral("Temp/Recovery.m3u"),
                      "#EXTM3U\r\n#EXTINF:1,a\r\n/music/a.wav\r\n"));
    auto window = fx_.makeWindow();
    QVERIFY(window);
    QTRY_COMPARE(fx_.boxes().size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(fx_.boxes()[0]).contains(box), fx_.boxes()[0].c_str());
    // Nothing was resumed, and the journal now tells of this run.
    QCOMPARE(window->lists().master().size(), 0);
    QCOMPARE(window->playout().CurrentDeck().GetFileName(), std::string());
    QTRY_VERIFY(readText(data + QStringLiteral("Recovery.jnl")).contains("\nindex=-1\n"));
    window.reset();
    QVERIFY(!QFile::exists(data + QStringLiteral("Recovery.jnl")));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == kChildFlag) {
        QStringList files;
        for (int i = 3; i < argc; ++i) {
            files << QString::fromLocal8Bit(argv[i]);
        }
        return runAirChild(argv[2], files);
    }
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_recovery.moc"
