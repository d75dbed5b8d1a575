// The two timers of the window: the main timer that drives the playout core and shows its state,
// and the level meters' timer; and the start-up that the first main-timer tick completes.
#include <QShortcut>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/form1.hpp"
#include "app/tag_editor_tab.hpp"
#include "engine/spectrum.hpp"
#include "ui/level_meter.hpp"
#include "ui/spectrum_view.hpp"
#include "ui/t_bar.hpp"
#include "ui/ws_list_view.hpp"
#include "ui/ws_status_bar.hpp"

namespace noctiva::app {

namespace {

QString fromCore(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void setIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) {
        label->setText(text);
    }
}

}  // namespace

void TForm1::startTimers() {
    maintimer_.setObjectName(QStringLiteral("maintimer"));
    Timer1_.setObjectName(QStringLiteral("Timer1"));
    connect(&maintimer_, &QTimer::timeout, this, &TForm1::maintimerTimer);
    connect(&Timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    maintimer_.start(100);
    Timer1_.start(50);
    // For the tests that show the air owes nothing to this thread: with NOCTIVA_TEST_STALL_MS
    // set, F12 holds the window's thread that many milliseconds, as a busy window would.
    if (const char* stall = std::getenv("NOCTIVA_TEST_STALL_MS"); stall != nullptr) {
        const int ms = std::clamp(std::atoi(stall), 0, 60000);
        auto* key = new QShortcut(QKeySequence(Qt::Key_F12), this);
        key->setContext(Qt::ApplicationShortcut);
        connect(key, &QShortcut::activated, this, [ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            // The test checks that the hold really happened.
            std::fprintf(stderr, "noctiva: test: the window's thread was held %d ms\n", ms);
        });
    }
}

void TForm1::maintimerTimer() {
    if (closing_) {
        return;
    }
    playout_->tick();
    if (closing_) {
        return;
    }
    const std::uint64_t ticks = playout_->MainTicks();
    if (ticks % 20 == 0 || ticks <= 1) {
        setIfChanged(timelabel_, fromCore(playout_->ClockText()));
        StatusBar1_->setPanelText(1, fromCore(playout_->CpuRamText()));
    }
    if (ticks % 2 == 0) {
        setIfChanged(edToEnd_, fromCore(playout_->TimeText()));
    }
    PaintFrame_->DrawSpectrum(playout_->Spectrum(), 1, -1);
    if (playout_->PositionBarFollows) {
        TBar1_->setFollowedValue(playout_->PositionBar());
    }
    setIfChanged(Label29_, fromCore(playout_->StatusText()));
    integrationTick();
}

void TForm1::Timer1Timer() {
    if (closing_) {
        return;
    }
    const auto [right, left] = playout_->CurrentDeck().GetLevels();
    right_->setLevel(engine::ScaleLevel(right));
    left_->setLevel(engine::ScaleLevel(left));
    updateActions();
}

void TForm1::FirstTickStartup() {
    maintimer_.setInterval(50);
    rebuildProfileMenu();
    tagEditor_->fillGenres();
    LoadProfile(profiles_.defaultProfilePath());
    showFileName();
    offerRecovery();
    startupDone_ = true;
    reportDeviceFallback();
    startAirOutputs();
    if (!deviceOk_) {
        StatusBar1_->setPanelText(0, QStringLiteral("Нет звукового устройства"));
        if (!deviceBoxShown_) {
            deviceBoxShown_ = true;
            // Shown from the event loop, not inside the tick, so the clock keeps running
            // while the box is open.
            QTimer::singleShot(0, this, [this] {
                boxes_->showMessage(
                    "Звуковое устройство не удалось открыть (оно отсутствует или занято другой "
                    "программой).\r\nПлеер работает: плейлисты можно составлять и сохранять, но "
                    "ничего не будет слышно.",
                    "Noctiva", base::MessageIcon::Warning);
            });
        }
    }
}

}  // namespace noctiva::app
