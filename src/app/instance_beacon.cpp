/*
 * Lets a second start on the same data folder reach the running player over a local socket.
 * socketPath turns the folder's canonical path into a socket name in the user's runtime folder.
 * The player's InstanceBeacon listens on it, and askToRaise, called from the second start,
 * connects, sends one "raise" line and waits for "ok". takeConnection serves each connection once:
 * for the request line it replies, emits raiseRequested and disconnects.
 */
#include "app/instance_beacon.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <cstdio>

#include "companions/ports/port_error.hpp"
#include "companions/ports/port_folder.hpp"

namespace noctiva::app {

namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kDone[] = "ok\n";

}  // namespace

// Example: the first 16 hex digits of the SHA-1 of the cleaned path give "<runtime
// folder>/player-<16 digits>.sock". canonicalFilePath is empty for a folder that does not exist,
// and then the given spelling is only cleaned.
QString InstanceBeacon::socketPath(const std::string& dataFolder) {
    // One name for one folder however it is spelled: through a link, with or without its "/".
    QString folder = QString::fromStdString(dataFolder);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty()) {
        folder = canonical;
    }
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(folder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    // If PortFolder::forUser throws PortError the path is empty, so the constructor does not
    // listen and askToRaise returns false.
    try {
        const companions::ports::PortFolder runtime = companions::ports::PortFolder::forUser();
        return QString::fromStdString(runtime.path().string()) + QStringLiteral("/player-") +
               QString::fromLatin1(hash) + QStringLiteral(".sock");
    } catch (const companions::ports::PortError& error) {
        std::fprintf(stderr, "noctiva: no private runtime folder for the player's socket: %s\n",
                     error.what());
        return {};
    }
}

InstanceBeacon::InstanceBeacon(const std::string& dataFolder, QObject* parent) : QObject(parent) {
    const QString path = socketPath(dataFolder);
    if (path.isEmpty()) {
        return;
    }
    // Only the same user may connect.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceBeacon::takeConnection);
    // The folder's lock is ours: a socket still there is a dead player's.
    if (!server_.listen(path)) {
        // Removes the stale socket file and tries once more; a second failure is only reported,
        // and listening() stays false.
        QLocalServer::removeServer(path);
        if (!server_.listen(path)) {
            std::fprintf(stderr, "noctiva: a second start cannot reach this player (%s)\n",
                         qPrintable(server_.errorString()));
        }
    }
}

void InstanceBeacon::takeConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // One line per connection: "raise\n" gets "ok\n" and raiseRequested, any other line gets
        // no answer. Either way the connection is then closed, and its disconnected signal deletes
        // the socket.
        const auto serve = [this, socket] {
            if (!socket->canReadLine()) {
                // A line longer than any request is no request.
                if (socket->bytesAvailable() > 64) {
                    socket->abort();
                }
                return;
            }
            if (socket->readLine(64) == kRaise) {
                socket->write(kDone);
                socket->flush();
                Q_EMIT raiseRequested();
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, serve);
        // The request may already be waiting.
        serve();
    }
}

bool InstanceBeacon::askToRaise(const std::string& dataFolder, int timeoutMs) {
    const QString path = socketPath(dataFolder);
    if (path.isEmpty()) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    // Each wait in this method is given the whole timeoutMs.
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // The reply may arrive in pieces; only a whole line is compared.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return socket.readLine(64) == kDone;
}

}  // namespace noctiva::app
