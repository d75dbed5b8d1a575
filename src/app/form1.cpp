// The main window's life: creation, the first showing, closing and destruction, and what the
// playout core tells it.
#include "app/form1.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>

#include "app/debug_window.hpp"
#include "app/find_dialog.hpp"
#include "app/loudness_watch.hpp"
#include "app/mpris_service.hpp"
#include "base/data_folder.hpp"
#include "base/version.hpp"
#include "companions/link/companion_link.hpp"
#include "companions/ports/port.hpp"
#include "config/output_settings.hpp"
#include "ui/level_meter.hpp"
#include "ui/playlist_set_drop_target.hpp"
#include "ui/spectrum_view.hpp"
#include "ui/t_bar.hpp"
#include "ui/ws_list_view.hpp"
#include "ui/ws_status_bar.hpp"

namespace noctiva::app {

namespace {

std::string chooseDataFolder(const std::string& given) {
    std::string folder = given.empty() ? base::defaultDataFolder() : given;
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

config::OutputSettings outputSettings(const std::string& dataFolder) {
    config::OutputSettings settings = config::ReadOutputSettings(config::systemIniPath(dataFolder));
    // A rate the device cannot take would leave the player mute; the usual rate plays.
    if (settings.SampleRate < 8000 || settings.SampleRate > 192000) {
        settings.SampleRate = 44100;
    }
    return settings;
}

}  // namespace

TForm1::TForm1(FormOptions options)
    : options_(std::move(options)),
      dataFolder_(chooseDataFolder(options_.dataFolder)),
      clock_(options_.clock != nullptr ? *options_.clock : realClock_),
      boxes_(options_.boxes ? std::move(options_.boxes) : std::make_unique<MessageBoxes>()),
      // The line input is opened on first use only, so start-up never waits for it.
      context_(outputSettings(dataFolder_),
               engine::AudioContextOptions{.backend = options_.backend, .captureWaitMs = 0},
               clock_),
      info_(context_.Settings().CDDevice),
      lists_(clipboard_, info_, *boxes_),
      findResults_(clipboard_),
      profiles_(dataFolder_, *boxes_),
      presets_(dataFolder_, *boxes_) {
    if (auto* boxes = dynamic_cast<MessageBoxes*>(boxes_.get())) {
        boxes->setOwner(this);
    }
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Noctiva"));
    // A fixed window: it can be minimised, never maximised.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    base::ensureDataFolder(dataFolder_);
    playerLock_ = options_.playerLock ? std::move(options_.playerLock)
                                      : std::make_unique<automation::PlayerLock>(dataFolder_);

    automation::PlayoutOptions core;
    core.dataFolder = dataFolder_;
    playout_ =
        std::make_unique<automation::Playout>(context_, lists_, fadeTimer_, *boxes_, *this, core);
    playout_->InitDevice();
    deviceOk_ = context_.Audio().isInitialised();
    if (deviceOk_) {
        context_.Audio().setVolumeCurve(context_.Settings().Lg ? audio::VolumeCurve::Logarithmic
                                                               : audio::VolumeCurve::Linear);
    }
    profileState_.settings = config::defaultProfile(dataFolder_);

    buildActions();
    buildLayout();
    buildMenus();
    buildToolBar();
    buildPopupMenus();
    connectTransport();
    connectLists();
    connectSchedule();
    connectLoudness();
    buildTray();
    buildCompanions();

    dbgFrm_ = new TDbgFrm([this] { return playout_->Debug(); }, this);
    dbgFrm_->hide();

    // The window keeps its design size; the position centres it in the work area.
    const QSize client(792, 526);
    setFixedSize(client.width(), client.height() + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int left = std::max(0, area.width() / 2 - 799 / 2);
        const int top = std::max(0, area.height() / 2 - 573 / 2);
        move(area.left() + left, area.top() + top);
    }
    connectTagsAndNotes();
    startIntegration();
    qApp->installEventFilter(this);
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    // A window that goes without a close (the program ends by the way of its code) leaves
    // nothing to resume either; only a process that was killed or crashed does.
    closeIntegration();
    closing_ = true;
    shutdownCompanions();
    maintimer_.stop();
    Timer1_.stop();
    // The widgets go while the lists and the core they show are still here, and tell nobody:
    // a view letting go of its list must not call back into a half-destroyed window.
    for (QObject* child : findChildren<QObject*>()) {
        child->blockSignals(true);
    }
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // The core stops its fade timer before the decks and the device go.
    playout_.reset();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    setWindowTitle(
        QStringLiteral("%1 (%2)").arg(windowTitle(), QString::fromUtf8(base::kVersionText)));
    const int volume = deviceOk_ ? playout_->CurrentDeck().GetMasterVolume() : 100;
    tbVolume_->setValue(volume < 0 ? 100 : volume);
    lists_.setCurrentList(playlists::ListId::Master);
    pcPlaylist_->setCurrentIndex(0);
    LVMaster_->setFocus();
    startTimers();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    // Close in the order that loses nothing: no timer may start a track once the profile is
    // being saved, a running fade is finished at once, and the decks stop after the save.
    maintimer_.stop();
    Timer1_.stop();
    if (dbgFrm_ != nullptr) {
        dbgFrm_->close();
    }
    if (findDialog_ != nullptr) {
        findDialog_->close();
    }
    if (tray_ != nullptr) {
        tray_->hide();
    }
    playout_->StopFadeNow();
    lists_.setCurrentList(playlists::ListId::Master);
    SaveProfile(profiles_.defaultProfilePath());
    shutdownCompanions();
    closeIntegration();
    playout_->CurrentDeck().Stop();
    playout_->OtherDeck().Stop();
    if (deviceOk_) {
        context_.Audio().stop();
    }
    event->accept();
    QMainWindow::closeEvent(event);
    // With the tray icon gone nothing keeps the program running.
    if (qApp->quitOnLastWindowClosed()) {
        QApplication::quit();
    }
}

void TForm1::onAirChanged(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lOnAir_->setText(s);
    lOnAir_->setAccessibleDescription(s);
    lOnAir_->setToolTip(s + QLatin1Char(' '));
    airTitleChanged(text);
    // "Центровка плейлиста": the entry that starts stands in the middle of Master.
    const int h = lists_.master().highlighted();
    if (!s.isEmpty() && playout_->CenterList && h != -1) {
        LVMaster_->centerRow(h);
    }
}

void TForm1::masterChanged() {
    LVMaster_->viewport()->update();
    refreshCount();
    // The core may have given Master another file (the silence safeguard's emergency list).
    showFileName();
}

void TForm1::startupTick() {
    FirstTickStartup();
}

void TForm1::switchesChanged() {
    updateSwitchButtons();
}

ui::TWsListView* TForm1::listView(playlists::ListId id) const {
    switch (id) {
        case playlists::ListId::Master:
            return LVMaster_;
        case playlists::ListId::Slave:
            return LVSlave_;
        case playlists::ListId::Scratch:
            return rhelper_;
    }
    return nullptr;
}

}  // namespace noctiva::app
