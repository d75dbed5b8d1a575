/*
 * Publishes the player on the session bus as an MPRIS media player. MprisService registers the
 * object path and bus name, and it remembers the last status and metadata it announced. Two
 * adaptors attached to it answer the root and Player interfaces. Each property read asks
 * hooks().state() afresh, and each control method runs a hook and then calls refresh(). refresh()
 * compares the new state with what was last announced and sends one PropertiesChanged signal with
 * only the changed properties. Times cross the bus in microseconds, while the hooks work in
 * milliseconds.
 */
#include "app/mpris_service.hpp"

#include <QDBusMessage>
#include <QUrl>
#include <algorithm>

namespace noctiva::app {

namespace {

const QString kService = QStringLiteral("org.mpris.MediaPlayer2.mixtorra");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A new id for each start, taken from the serial: serial 7 gives "/org/mixtorra/track/7".
// SetPosition compares against it to spot requests for an entry that has already gone.
QString trackIdOf(const MprisState& state) {
    return QStringLiteral("/org/mixtorra/track/%1").arg(state.serial);
}

}  // namespace

MprisService::MprisService(MprisHooks hooks, QDBusConnection connection, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), connection_(std::move(connection)) {
    // The adaptors belong to this object and go with it.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    // The adaptors must already be attached here, because registerObject exports the adaptors of
    // the object it registers. If the path registers but the name is taken, the path is
    // unregistered again. registered_ then stays false, and refresh() does nothing.
    if (connection_.isConnected() && connection_.registerObject(kPath, this) &&
        connection_.registerService(kService)) {
        registered_ = true;
    } else {
        connection_.unregisterObject(kPath);
    }
    // Seeds the last-announced values from the current state, so the first refresh() reports only
    // changes made after construction.
    const MprisState now = hooks_.state();
    lastStatus_ = now.status;
    lastMetadata_ = metadataOf(now);
}

MprisService::~MprisService() {
    // Only a successful registration is undone; a failed one left nothing on the bus.
    if (registered_) {
        connection_.unregisterService(kService);
        connection_.unregisterObject(kPath);
    }
}

QVariantMap MprisService::metadataOf(const MprisState& state) {
    QVariantMap map;
    // With no file on air, only the MPRIS no-track id is sent, with no title, length or URL.
    if (state.file.isEmpty()) {
        map.insert(QStringLiteral("mpris:trackid"),
                   QVariant::fromValue(QDBusObjectPath(
                       QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
        return map;
    }
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(trackIdOf(state))));
    // MPRIS lengths are in microseconds: 180000 ms (three minutes) becomes 180000000.
    map.insert(QStringLiteral("mpris:length"), QVariant::fromValue(state.lengthMs * 1000));
    map.insert(QStringLiteral("xesam:title"), state.title);
    // An empty artist is left out rather than sent as a list holding one empty name.
    if (!state.artist.isEmpty()) {
        map.insert(QStringLiteral("xesam:artist"), QStringList{state.artist});
    }
    map.insert(QStringLiteral("xesam:url"),
               QString::fromUtf8(QUrl::fromLocalFile(state.file).toEncoded()));
    return map;
}

void MprisService::refresh() {
    if (!registered_) {
        return;
    }
    const MprisState now = hooks_.state();
    const QVariantMap metadata = metadataOf(now);
    QVariantMap changed;
    // Status and metadata are compared separately, so a pause alone sends only PlaybackStatus.
    if (now.status != lastStatus_) {
        changed.insert(QStringLiteral("PlaybackStatus"), now.status);
        lastStatus_ = now.status;
    }
    // CanGoNext and CanGoPrevious travel only with a metadata change. A change to them alone, on
    // the same entry, is not announced.
    if (metadata != lastMetadata_) {
        changed.insert(QStringLiteral("Metadata"), metadata);
        changed.insert(QStringLiteral("CanGoNext"), now.canGoNext);
        changed.insert(QStringLiteral("CanGoPrevious"), now.canGoPrevious);
        lastMetadata_ = metadata;
    }
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface name, the map of changed values and a list of
    // invalidated names, which stays empty here.
    signal << kPlayerInterface << changed << QStringList();
    connection_.send(signal);
}

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

void MprisRootAdaptor::Raise() {
    service_->hooks().raise();
}

void MprisRootAdaptor::Quit() {
    service_->hooks().quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    return service_->hooks().state().status;
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
    return MprisService::metadataOf(service_->hooks().state());
}

// Milliseconds to microseconds. refresh() never sends Position, so clients read it on demand.
qlonglong MprisPlayerAdaptor::Position() const {
    return service_->hooks().state().positionMs * 1000;
}

bool MprisPlayerAdaptor::CanGoNext() const {
    return service_->hooks().state().canGoNext;
}

bool MprisPlayerAdaptor::CanGoPrevious() const {
    return service_->hooks().state().canGoPrevious;
}

void MprisPlayerAdaptor::Next() {
    service_->hooks().next();
    service_->refresh();
}

void MprisPlayerAdaptor::Previous() {
    service_->hooks().previous();
    service_->refresh();
}

void MprisPlayerAdaptor::Pause() {
    // The pause hook toggles, so it is called only while Playing. Otherwise a Pause request on a
    // paused player would resume it.
    if (service_->hooks().state().status == QLatin1String("Playing")) {
        service_->hooks().pause();
        service_->refresh();
    }
}

void MprisPlayerAdaptor::PlayPause() {
    const QString status = service_->hooks().state().status;
    // From Stopped it starts playback. From Playing or Paused, the toggling pause hook flips
    // between the two.
    if (status == QLatin1String("Stopped")) {
        service_->hooks().play();
    } else {
        service_->hooks().pause();
    }
    service_->refresh();
}

void MprisPlayerAdaptor::Stop() {
    service_->hooks().stop();
    service_->refresh();
}

void MprisPlayerAdaptor::Play() {
    const QString status = service_->hooks().state().status;
    // Paused resumes through the toggling pause hook, Stopped starts, and Playing is left as it
    // is. Either way the state is re-announced.
    if (status == QLatin1String("Paused")) {
        service_->hooks().pause();
    } else if (status == QLatin1String("Stopped")) {
        service_->hooks().play();
    }
    service_->refresh();
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
    const MprisState now = service_->hooks().state();
    if (now.file.isEmpty()) {
        return;
    }
    // The offset is in microseconds. At 10000 ms, an offset of 5000000 gives a target of 15000,
    // and -15000000 gives -5000, which is clamped to 0 below.
    const qint64 target = now.positionMs + offset / 1000;
    if (target >= now.lengthMs) {
        // Past the end counts as the next entry.
        Next();
        return;
    }
    // Seeked reports the clamped position, converted back to microseconds.
    service_->hooks().seekTo(std::max<qint64>(0, target));
    Q_EMIT Seeked(std::max<qint64>(0, target) * 1000);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    const MprisState now = service_->hooks().state();
    // A request for an entry that is no longer on air is stale and ignored.
    if (now.file.isEmpty() || trackId.path() != trackIdOf(now) || position < 0 ||
        position / 1000 >= now.lengthMs) {
        return;
    }
    // The position is accepted only within [0, length). For a 200000 ms entry, 199999999 µs gives
    // 199999 ms and is taken. Seeked echoes the requested microseconds unrounded.
    service_->hooks().seekTo(position / 1000);
    Q_EMIT Seeked(position);
}

}  // namespace noctiva::app
