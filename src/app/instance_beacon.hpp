#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <string>

namespace noctiva::app {

// How a second start on the same data folder reaches the player that runs there: a local socket
// in the user's private runtime folder, named after the data folder. The second start asks the
// player to bring its window to the front and then ends.
class InstanceBeacon final : public QObject {
    Q_OBJECT
  public:
    // Listens for the data folder's player. Only the player that holds the folder's lock makes
    // one, so a socket left by a player that died is taken over.
    explicit InstanceBeacon(const std::string& dataFolder, QObject* parent = nullptr);

    bool listening() const { return server_.isListening(); }

    // The socket's path for a data folder; empty when the runtime folder cannot be used.
    static QString socketPath(const std::string& dataFolder);
    // From a second start: asks the player on `dataFolder` to come to the front. True when it
    // answered within `timeoutMs`.
    static bool askToRaise(const std::string& dataFolder, int timeoutMs = 2000);

  Q_SIGNALS:
    void raiseRequested();

  private:
    void takeConnection();

    QLocalServer server_;
};

}  // namespace noctiva::app
