// What the window shares with the world outside it and how it comes back after a crash: the
// now-playing files, the media-player interface on the session bus, and the recovery journal
// written while the air runs and offered at the next start after an unclean exit.
#include <QDBusConnection>
#include <cstdio>

#include "app/form1.hpp"
#include "app/integration_page.hpp"
#include "app/mpris_service.hpp"
#include "app/settings_dialog.hpp"
#include "automation/now_playing.hpp"
#include "automation/recovery_journal.hpp"
#include "config/output_settings.hpp"
#include "engine/deck_state.hpp"
#include "ui/ws_list_view.hpp"

namespace noctiva::app {

namespace {

// The journal is written twice a second by the clock, not by counting ticks (which a busy
// machine delays): a resumed entry starts again well within a second of where the air stopped,
// even when a write lands a tick late.
constexpr std::int64_t kJournalMs = 500;
constexpr std::uint64_t kBusTicks = 10;

QString fromCore(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void TForm1::startIntegration() {
    recovery_ = std::make_unique<automation::RecoveryKeeper>(dataFolder_, *boxes_,
                                                             playerLock_->ownsFolder());
    applyIntegrationSettings(config::ReadIntegrationSettings(config::systemIniPath(dataFolder_)));
}

void TForm1::applyIntegrationSettings(const config::IntegrationSettings& settings) {
    integration_ = settings;
    if (integration_.Mpris && !mpris_) {
        MprisHooks hooks;
        hooks.play = [this] { aPlay_->trigger(); };
        hooks.pause = [this] { aPause_->trigger(); };
        hooks.stop = [this] { aStop_->trigger(); };
        hooks.next = [this] { aNextTrack_->trigger(); };
        hooks.previous = [this] { aPrevTrack_->trigger(); };
        hooks.seekTo = [this](qint64 ms) {
            if (deviceOk_) {
                playout_->CurrentDeck().SetPosition(static_cast<std::int32_t>(ms));
            }
        };
        hooks.raise = [this] {
            showNormal();
            raise();
            activateWindow();
        };
        hooks.quit = [this] { close(); };
        hooks.state = [this] { return mprisState(); };
        mpris_ = std::make_unique<MprisService>(std::move(hooks), QDBusConnection::sessionBus());
        if (!mpris_->registered()) {
            // No session bus, or another player took the name: the air is not affected.
            std::fprintf(stderr, "noctiva: the media-player interface is not on the session bus\n");
            mpris_.reset();
        }
    } else if (!integration_.Mpris) {
        mpris_.reset();
    }
}

MprisState TForm1::mprisState() {
    MprisState state;
    state.serial = static_cast<qint64>(starts_);
    const playlists::Playlist& master = lists_.master();
    engine::TAudioEngine& deck = playout_->CurrentDeck();
    const int h = master.highlighted();
    if (!master.validIndex(h) || deck.GetFileName() != master.fields(h).FileName) {
        return state;
    }
    const std::int32_t deckState = deck.GetState();
    if (deckState == engine::kStatePlay) {
        state.status = QStringLiteral("Playing");
    } else if (deckState == engine::kStatePause) {
        state.status = QStringLiteral("Paused");
    } else {
        return state;
    }
    automation::NowPlayingEntry entry;
    automation::SplitOnAirLabel(playout_->OnAirText(), entry);
    state.artist = fromCore(entry.artist);
    state.title = fromCore(entry.title);
    state.file = fromCore(master.fields(h).FileName);
    state.lengthMs = std::max<std::int32_t>(0, deck.GetLength());
    state.positionMs = std::max<std::int32_t>(0, deck.GetPosition());
    state.canGoNext = true;
    state.canGoPrevious = true;
    return state;
}

void TForm1::offerRecovery() {
    if (!deviceOk_) {
        // Nothing could be resumed without a device; the journal waits for a start that has one.
        return;
    }
    // From the event loop, not inside the tick: the question may stay open a while.
    QTimer::singleShot(0, this, [this] {
        const automation::RecoveryOutcome outcome =
            recovery_->Offer(*playout_, lists_, integration_.ResumeWithoutAsking);
        if (outcome == automation::RecoveryOutcome::Resumed ||
            outcome == automation::RecoveryOutcome::MasterOnly) {
            showFileName();
            refreshCount();
            updateSwitchButtons();
            LVMaster_->viewport()->update();
        }
        recoveryArmed_ = true;
        saveJournal();
    });
}

void TForm1::saveJournal() {
    journalSavedMs_ = clock_.monotonicMs();
    recovery_->Save(*playout_, lists_);
}

void TForm1::integrationTick() {
    const std::uint64_t ticks = playout_->MainTicks();
    if (recoveryArmed_ && clock_.monotonicMs() - journalSavedMs_ >= kJournalMs) {
        saveJournal();
    }
    if (mpris_ && ticks % kBusTicks == 0) {
        mpris_->refresh();
    }
}

void TForm1::closeIntegration() {
    if (recoveryArmed_) {
        recoveryArmed_ = false;
        recovery_->CloseCleanly();
    }
    mpris_.reset();
}

void TForm1::playoutEvent(const automation::PlayoutEvent& event) {
    if (event.kind != automation::PlayoutEvent::Kind::Start) {
        return;
    }
    ++starts_;
    if (recoveryArmed_) {
        saveJournal();
    }
    if (integration_.NowPlaying) {
        const automation::NowPlayingWriter writer(dataFolder_);
        const std::string failure = writer.Write(automation::NowPlayingAt(
            *playout_, lists_.master(), event, base::toLocalTime(clock_.wallNow())));
        if (!failure.empty() && !nowPlayingFailureShown_) {
            // Told once: a box at every start would pile up on an unattended station.
            nowPlayingFailureShown_ = true;
            boxes_->showMessage("Не удалось записать файлы «Сейчас в эфире»: " + failure, "Noctiva",
                                base::MessageIcon::Warning);
        } else if (failure.empty()) {
            nowPlayingFailureShown_ = false;
        }
    }
    if (mpris_) {
        mpris_->refresh();
    }
}

void TForm1::addIntegrationPage(TfrmSettings& dialog) {
    auto* page = new IntegrationPage(dataFolder_, *boxes_);
    page->load();
    dialog.addPage(page, QStringLiteral("Интеграция"));
    connect(&dialog, &QDialog::accepted, page, [this, page] {
        if (page->save()) {
            applyIntegrationSettings(page->chosen());
        }
    });
}

}  // namespace noctiva::app
