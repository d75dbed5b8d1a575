#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace noctiva::app {

// What the desktop is told of the air.
struct MprisState {
    QString status = QStringLiteral("Stopped");  // "Playing", "Paused" or "Stopped"
    qint64 serial = 0;  // counts the starts: each entry on air gets a track id of its own
    QString artist;
    QString title;
    QString file;
    qint64 lengthMs = 0;
    qint64 positionMs = 0;
    bool canGoNext = false;
    bool canGoPrevious = false;
};

// What the bus may ask of the player: the same operations its buttons run.
struct MprisHooks {
    std::function<void()> play;
    std::function<void()> pause;  // toggles, as the pause button does
    std::function<void()> stop;
    std::function<void()> next;
    std::function<void()> previous;
    std::function<void(qint64)> seekTo;  // milliseconds into the entry on air
    std::function<void()> raise;
    std::function<void()> quit;
    std::function<MprisState()> state;
};

// The media-player interface on a bus ("org.mpris.MediaPlayer2.mixtorra", object
// "/org/mpris/MediaPlayer2"), so media keys and desktop widgets see and steer the air.
class MprisService final : public QObject {
    Q_OBJECT
  public:
    MprisService(MprisHooks hooks, QDBusConnection connection, QObject* parent = nullptr);
    ~MprisService() override;
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // The name was taken on the bus (another player of the same name, or no bus, fails).
    bool registered() const { return registered_; }
    // Tells the bus what changed since the last call (a start, a pause, a stop).
    void refresh();

    const MprisHooks& hooks() const { return hooks_; }
    static QVariantMap metadataOf(const MprisState& state);

  private:
    MprisHooks hooks_;
    QDBusConnection connection_;
    bool registered_ = false;
    QString lastStatus_;
    QVariantMap lastMetadata_;
};

// org.mpris.MediaPlayer2
class MprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
  public:
    explicit MprisRootAdaptor(MprisService* service);
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Mixtorra"); }
    QString DesktopEntry() const { return QStringLiteral("mixtorra"); }
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

  public Q_SLOTS:
    void Raise();
    void Quit();

  private:
    MprisService* service_;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanControl)
    Q_PROPERTY(bool CanPause READ CanControl)
    Q_PROPERTY(bool CanSeek READ CanControl)
    Q_PROPERTY(bool CanControl READ CanControl)
  public:
    explicit MprisPlayerAdaptor(MprisService* service);
    QString PlaybackStatus() const;
    double Rate() const { return 1.0; }
    void SetRate(double) {}
    QVariantMap Metadata() const;
    // The player's own volume bar stays the operator's: the bus reads full volume.
    double Volume() const { return 1.0; }
    void SetVolume(double) {}
    qlonglong Position() const;
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanControl() const { return true; }

  public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString&) {}

  Q_SIGNALS:
    void Seeked(qlonglong position);

  private:
    MprisService* service_;
};

}  // namespace noctiva::app
