#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace noctiva::app {

// SIGTERM, SIGINT and SIGHUP (a service manager stopping the player, Ctrl+C in a terminal, the
// terminal or the session going away) as a Qt signal on the window's thread, so the player closes
// as it does on "Выход": profile saved, recovery journal marked clean, decks stopped. The system
// signal handler only writes a byte to a pipe; a socket notifier reads it in the event loop. A
// second signal while the first is still being handled ends the process at once, the way a stuck
// program is expected to end on a second Ctrl+C.
// One object per process: the handler has nowhere else to write.
class TerminationSignals final : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The handlers are in place.
    bool installed() const { return notifier_ != nullptr; }

  Q_SIGNALS:
    void terminationRequested(int signalNumber);

  private:
    void readPipe();

    int readFd_ = -1;
    int writeFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace noctiva::app
