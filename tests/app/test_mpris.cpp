// The media-player interface on a private session bus started by the test: the player's name is
// there only when the setting asks for it; Next and Pause through the bus move the air as the
// buttons do; Metadata tells the entry on air, and every start is announced.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <vector>

#include "app/form1.hpp"
#include "engine/deck_state.hpp"
#include "support/form_fixture.hpp"

using noctiva::testing::FormFixture;

namespace {

// Well-known name the window takes on the bus when the setting asks for it; each registration
// check asks the bus through the client connection.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.mixtorra");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Makes the parent folder first, truncates any old content, and returns true only when the file
// opened and every byte was written.
bool writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

}  // namespace

class TestMpris : public QObject {
    Q_OBJECT
  public Q_SLOTS:
    // Receives PropertiesChanged from the player's object and keeps only the Player interface's
    // changes, appended in arrival order, so the latest announcement is changes_.back().
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
        if (interface == kPlayer) {
            changes_.push_back(changed);
        }
    }

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void nextPauseAndMetadataThroughTheBus();

  private:
    // Calls a method on the player from the client's own connection and waits for the answer
    // while the window's event loop runs (a blocking call would wait on itself).
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& args = {});
    QVariantMap metadata();
    QString status();

    FormFixture fx_;
    QProcess bus_;
    // First line printed by dbus-daemon; the window and the client both connect to it.
    QString address_;
    std::unique_ptr<QDBusConnection> client_;
    std::vector<QVariantMap> changes_;
};

// Order matters: the environment variable must be set before any window is made so the window
// joins this bus, and the client subscribes to PropertiesChanged from kService before the name
// exists, so later announcements are still delivered.
void TestMpris::initTestCase() {
    QVERIFY(fx_.setUp(2));
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        QSKIP("dbus-daemon is not installed (scripts/bootstrap.sh installs it)");
    }
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
    // With --print-address the daemon writes its address as its first output line; five seconds
    // are allowed for it.
    QVERIFY(bus_.waitForReadyRead(5000));
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    QVERIFY(!address_.isEmpty());
    // The window's session bus is this private one: never the desktop's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    // A named connection, so cleanupTestCase can close it by the same name.
    client_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(address_, QStringLiteral("client")));
    QVERIFY(client_->isConnected());
    QVERIFY(client_->connect(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                             QStringLiteral("PropertiesChanged"), this,
                             SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
}

// The handle is dropped and the named connection closed before the daemon is stopped.
void TestMpris::cleanupTestCase() {
    client_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    if (bus_.state() != QProcess::NotRunning) {
        bus_.terminate();
        bus_.waitForFinished(5000);
    }
}

// Returns a default-constructed message when no answer comes in time; callers compare its type
// with ReplyMessage.
QDBusMessage TestMpris::call(const QString& interface, const QString& method,
                             const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(args);
    QDBusPendingCall pending = client_->asyncCall(message, 5000);
    // Waits a second longer than the call's own five-second timeout, so a timeout error reply
    // normally arrives before this gives up.
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000)) {
        return {};
    }
    return pending.reply();
}

// Get answers with a variant wrapping the a{sv} map. The QDBusVariant is unwrapped and the
// QDBusArgument demarshalled. An error or empty reply gives an empty map, whose lookups are
// invalid values.
QVariantMap TestMpris::metadata() {
    const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {kPlayer, QStringLiteral("Metadata")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    const QVariant inner = reply.arguments().first().value<QDBusVariant>().variant();
    return qdbus_cast<QVariantMap>(inner.value<QDBusArgument>());
}

// Returns an empty string on error, which keeps QTRY_COMPARE polling rather than failing outright.
QString TestMpris::status() {
    const QDBusMessage reply =
        call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {kPlayer, QStringLiteral("PlaybackStatus")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

void TestMpris::nextPauseAndMetadataThroughTheBus() {
    // Off by default: the name is not on the bus.
    fx_.reset();
    {
        auto window = fx_.makeWindow();
        QVERIFY(window);
        QVERIFY(!client_->interface()->isServiceRegistered(kService).value());
    }

    fx_.reset();
    // Turns on both the bus interface and the now-playing file, written with CR LF as the
    // program's ini files are.
    QVERIFY(writeText(QString::fromStdString(fx_.dataFolder()) + QStringLiteral("system.ini"),
                      "[Integration]\r\nMpris=1\r\nNowPlaying=1\r\n"));
    auto window = fx_.makeWindow();
    QVERIFY(window);
    QVERIFY(client_->interface()->isServiceRegistered(kService).value());
    QCOMPARE(status(), QStringLiteral("Stopped"));
    // With nothing on air, trackid is the NoTrack object path.
    QCOMPARE(metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
             QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

    FormFixture::fillMaster(*window, fx_.tones());
    window->lists().master().setHighlighted(0);
    window->playout().aPlay();
    QTRY_COMPARE(status(), QStringLiteral("Playing"));
    QVariantMap first = metadata();
    QCOMPARE(first.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("tone1"));
    QCOMPARE(first.value(QStringLiteral("xesam:url")).toString(),
             QUrl::fromLocalFile(fx_.tones()[0]).toString());
    // mpris:length is in microseconds: 3000000 is three seconds, allowed to differ by under 50000
    // (50 ms).
    QVERIFY(qAbs(first.value(QStringLiteral("mpris:length")).toLongLong() - 3000000) < 50000);

    // Next through the bus: the second tone goes on air, the bus hears of it, and so does the
    // now-playing file.
    changes_.clear();
    // Cleared first so that only announcements caused by this Next are looked at.
    QCOMPARE(call(kPlayer, QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(QString::fromStdString(window->playout().CurrentDeck().GetFileName()),
                 fx_.tones()[1]);
    const QVariantMap second = metadata();
    QCOMPARE(second.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("tone2"));
    QVERIFY(second.value(QStringLiteral("mpris:trackid")) !=
            first.value(QStringLiteral("mpris:trackid")));
    QTRY_VERIFY(!changes_.empty());
    // The changed map carries Metadata as a QDBusArgument that still has to be demarshalled into a
    // map.
    const QVariantMap announced = qdbus_cast<QVariantMap>(
        changes_.back().value(QStringLiteral("Metadata")).value<QDBusArgument>());
    QCOMPARE(announced.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("tone2"));
    QFile nowPlaying(QString::fromStdString(fx_.dataFolder()) + QStringLiteral("NowPlaying.txt"));
    QVERIFY(nowPlaying.open(QIODevice::ReadOnly));
    // Expected content: the title line followed by an empty line.
    QCOMPARE(nowPlaying.readAll(), QByteArray("tone2\n\n"));

    // Pause and play again, as media keys do.
    QCOMPARE(call(kPlayer, QStringLiteral("PlayPause")).type(), QDBusMessage::ReplyMessage);
    // Checked at once, without QTRY, since call() returned only after the reply came.
    QCOMPARE(window->playout().CurrentDeck().GetState(), noctiva::engine::kStatePause);
    QCOMPARE(status(), QStringLiteral("Paused"));
    QCOMPARE(call(kPlayer, QStringLiteral("Play")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(window->playout().CurrentDeck().GetState(), noctiva::engine::kStatePlay);

    // The name goes with the window.
    window.reset();
    QTRY_VERIFY(!client_->interface()->isServiceRegistered(kService).value());
}

QTEST_MAIN(TestMpris)
#include "test_mpris.moc"
