// The program's start and end around the window: one player per data folder (a second start
// brings the first to the front and starts nothing), SIGTERM closing as "Выход" does (the
// recovery journal left clean, the profile saved), and Qt's own texts in Russian. The player is
// the real program, run under the offscreen platform with the test's sound server.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <memory>
#include <string>

#include "app/form1.hpp"
#include "app/qt_translations.hpp"
#include "automation/player_lock.hpp"
#include "support/form_fixture.hpp"

using noctiva::automation::PlayerLock;
using noctiva::testing::FormFixture;

namespace {

QByteArray readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

const QByteArray kUncleanJournal =
    "Noctiva recovery journal 1\nclean=0\nmaster=noname\nindex=0\nfile=/music/a.wav\n"
    "position=5000\nrepeat=0\nbreak=0\nshuffle=0\nrepeatList=0\n";

// The real player on a data folder, under the offscreen platform, its companions from
// `programs`.
void startPlayer(QProcess& player, const QString& dataFolder, const QString& programs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NOCTIVA_HOME"), dataFolder);
    env.insert(QStringLiteral("NOCTIVA_COMPANION_DIR"), programs);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(NOCTIVA_PLAYER_PROGRAM), {});
}

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { QVERIFY(fx_.setUp(0)); }
    void init() { fx_.reset(); }

    // The lock belongs to the open file: a second holder on the folder is refused while the first
    // lives, and the folder is free again the moment it goes.
    void theLockIsOneHoldersAtATime() {
        const std::string folder = fx_.dataFolder();
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        auto first = std::make_unique<PlayerLock>(folder);
        QCOMPARE(first->state(), PlayerLock::State::Held);
        PlayerLock second(folder);
        QCOMPARE(second.state(), PlayerLock::State::Busy);
        QVERIFY(!second.ownsFolder());
        first.reset();
        PlayerLock third(folder);
        QCOMPARE(third.state(), PlayerLock::State::Held);
        // A folder where no lock file can be made: said why, and the journal still works.
        PlayerLock nowhere("/proc/no-such-folder/");
        QCOMPARE(nowhere.state(), PlayerLock::State::Failed);
        QVERIFY(!nowhere.error().empty());
        QVERIFY(nowhere.ownsFolder());
    }

    // A window beside a live player on its folder finds that player's unclean journal: it is the
    // running air's, not a crash's. Nothing is asked, and the journal is left as it is, even by
    // this window's close.
    void aJournalOfALivePlayerIsNeitherOfferedNorTouched() {
        const QString data = QString::fromStdString(fx_.dataFolder());
        QVERIFY(writeText(data + QStringLiteral("Recovery.jnl"), kUncleanJournal));
        QVERIFY(writeText(data + QStringLiteral("Temp/Recovery.m3u"),
                          "#EXTM3U\r\n#EXTINF:1,a\r\n/music/a.wav\r\n"));
        const PlayerLock live(fx_.dataFolder());
        QVERIFY(live.held());
        auto window = fx_.makeWindow();
        QVERIFY(window);
        QTest::qWait(700);
        QVERIFY(fx_.boxes().empty());
        QCOMPARE(window->lists().master().size(), 0);
        QCOMPARE(readText(data + QStringLiteral("Recovery.jnl")), kUncleanJournal);
        window->close();
        window.reset();
        QCOMPARE(readText(data + QStringLiteral("Recovery.jnl")), kUncleanJournal);
    }

    // Two starts on one data folder: the second says "Плеер уже запущен", has the first come to
    // the front and ends; the first plays on. SIGTERM then closes the first as "Выход" does: the
    // profile saved, the journal gone, so the next start asks nothing.
    void aSecondStartEndsAndSigtermClosesTheFirstCleanly() {
        if (qEnvironmentVariableIsEmpty("NOCTIVA_SOUND_SERVER")) {
            QFAIL(
                "run under scripts/with-sound-server.sh: the player writes its journal only "
                "with a sound device");
        }
        const QString data = QString::fromStdString(fx_.dataFolder());
        QVERIFY(QDir().mkpath(data));
        // A music database that answers: a missing one would hold the start-up with its box.
        const QString programs = fx_.path() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(programs));
        QFile::remove(programs + QStringLiteral("/vault"));
        QVERIFY(QFile::link(QStringLiteral(NOCTIVA_FAKE_COMPANION),
                            programs + QStringLiteral("/vault")));
        const QString journal = data + QStringLiteral("Recovery.jnl");
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        startPlayer(first, data, programs);
        QVERIFY(first.waitForStarted(5000));
        // Up, with its device, and keeping the journal of a running air.
        QTRY_VERIFY_WITH_TIMEOUT(readText(journal).contains("\nclean=0\n"), 20000);

        QProcess second;
        startPlayer(second, data, programs);
        QVERIFY(second.waitForFinished(20000));
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 2);
        QVERIFY2(said.contains(QStringLiteral("Плеер уже запущен")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("brought to the front")), qPrintable(said));
        QTest::qWait(500);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(readText(journal).contains("\nclean=0\n"));

        const QString profile = data + QStringLiteral("Profile/Default.prf");
        QFile::remove(profile);
        QVERIFY(::kill(static_cast<pid_t>(first.processId()), SIGTERM) == 0);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY2(QFile::exists(profile), "the profile was not saved on SIGTERM");
        const QByteArray left = readText(journal);
        QVERIFY2(!QFile::exists(journal) || left.contains("\nclean=1\n"), left.constData());

        // The next start asks nothing.
        auto window = fx_.makeWindow();
        QVERIFY(window);
        QTest::qWait(500);
        QVERIFY(fx_.boxes().empty());
        window->close();
    }

    // Qt's own buttons read in Russian once its translation is installed.
    void qtsOwnTextsAreRussian() {
        QVERIFY2(noctiva::app::installQtRussian(*qApp), "qtbase_ru.qm is not installed");
        QMessageBox box(QMessageBox::Question, QStringLiteral("Noctiva"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Да"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Нет"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Отмена"));
    }

  private:
    FormFixture fx_;
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
