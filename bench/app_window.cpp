// The main window's costs: start-up with a long Master list, one main-timer tick on a playing
// deck, scrolling the long list, and the idle player's CPU with the spectrum running. Runs on the
// offscreen platform (set QT_QPA_PLATFORM to measure on a real display).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "app/form1.hpp"
#include "app/message_boxes.hpp"
#include "qt_main.hpp"
#include "timing.hpp"
#include "ui/spectrum_view.hpp"
#include "ui/ws_list_view.hpp"

namespace {

using noctiva::app::FormOptions;
using noctiva::app::TForm1;

class SilentBoxes final : public noctiva::app::Boxes {
  public:
    void showMessage(std::string_view, std::string_view, noctiva::base::MessageIcon) override {}
    bool askYesNo(std::string_view, std::string_view) override { return false; }
    noctiva::app::Answer askYesNoCancel(std::string_view, std::string_view) override {
        return noctiva::app::Answer::No;
    }
};

constexpr int kMasterRows = 10000;

// A data folder whose Default profile holds a Master of `rows` entries of one short tone.
class DataFolder {
  public:
    explicit DataFolder(int rows) {
        QDir().mkpath(path() + QStringLiteral("Profile"));
        tone_ = dir_.path() + QStringLiteral("/tone.wav");
        QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                           QStringLiteral("-c"), QStringLiteral("2"), tone_,
                           QStringLiteral("synth"), QStringLiteral("600"), QStringLiteral("pink"),
                           QStringLiteral("vol"), QStringLiteral("0.3")});
        QFile list(path() + QStringLiteral("Profile/Default.m3u"));
        if (list.open(QIODevice::WriteOnly)) {
            QByteArray text = "#EXTM3U\r\n";
            for (int i = 0; i < rows; ++i) {
                text += "#EXTINF:600,Artist " + QByteArray::number(i) + " - Title\r\n" +
                        tone_.toUtf8() + "\r\n";
            }
            list.write(text);
        }
        QFile profile(path() + QStringLiteral("Profile/Default.prf"));
        if (profile.open(QIODevice::WriteOnly)) {
            profile.write("[Options]\r\nReport=0\r\n");
        }
    }
    QString path() const { return dir_.path() + QStringLiteral("/data/"); }

  private:
    QTemporaryDir dir_;
    QString tone_;
};

// Shows the window and waits for the start-up that loads the profile.
bool startUp(TForm1& window) {
    window.show();
    return QTest::qWaitFor([&] { return window.startupDone(); }, 10000);
}

std::unique_ptr<TForm1> openWindow(const DataFolder& data, noctiva::audio::Backend backend) {
    FormOptions options;
    options.dataFolder = data.path().toStdString();
    options.backend = backend;
    options.boxes = std::make_unique<SilentBoxes>();
    options.trayIcon = false;
    return std::make_unique<TForm1>(std::move(options));
}

// From creating the window to the 10,000-entry Master painted (the profile loads on the first
// tick, 100 ms after the window is up; that wait is part of the figure).
void BM_StartupToMasterPainted(benchmark::State& state) {
    const DataFolder data(kMasterRows);
    double firstPaintMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<TForm1> window = openWindow(data, noctiva::audio::Backend::Null);
        window->show();
        QCoreApplication::processEvents();
        window->repaint();
        firstPaintMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (!QTest::qWaitFor([&] { return window->startupDone(); }, 10000)) {
            state.SkipWithError("the window did not start");
        }
        auto* master = window->listView(noctiva::playlists::ListId::Master);
        master->viewport()->repaint();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (window->lists().master().size() != kMasterRows) {
            state.SkipWithError("the profile's Master did not load");
        }
        window->close();
    }
    state.counters["first_paint_ms"] = firstPaintMs;
}
BENCHMARK(BM_StartupToMasterPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One main-timer tick's work on a playing deck: the core's tick, the labels, the spectrum drawn
// and painted, the meters drawn.
void BM_MainTimerTick(benchmark::State& state) {
    const DataFolder data(100);
    std::unique_ptr<TForm1> window = openWindow(data, noctiva::audio::Backend::Null);
    if (!startUp(*window)) {
        state.SkipWithError("the window did not start");
        return;
    }
    window->lists().master().selectOnly(0);
    window->playout().aPlay();
    QTest::qWait(300);
    auto* spectrum = window->findChild<noctiva::ui::TSpectrumView*>(QStringLiteral("PaintFrame"));
    for (auto _ : state) {
        window->maintimerTimer();
        window->Timer1Timer();
        spectrum->repaint();
    }
    window->close();
}
BENCHMARK(BM_MainTimerTick)->Unit(benchmark::kMicrosecond);

// Scrolling the 10,000-row Master by one page and painting it.
void BM_ScrollMasterPage(benchmark::State& state) {
    const DataFolder data(kMasterRows);
    std::unique_ptr<TForm1> window = openWindow(data, noctiva::audio::Backend::Null);
    if (!startUp(*window)) {
        state.SkipWithError("the window did not start");
        return;
    }
    auto* master = window->listView(noctiva::playlists::ListId::Master);
    QScrollBar* bar = master->verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        if (next > bar->maximum()) {
            next = 0;
        }
        bar->setValue(next);
        master->viewport()->repaint();
    }
    window->close();
}
BENCHMARK(BM_ScrollMasterPage)->Unit(benchmark::kMicrosecond);

// The idle player (nothing on air) left running with its timers and the spectrum: CPU time of
// the whole process over wall time, in percent of one core.
void BM_IdleCpu(benchmark::State& state) {
    const DataFolder data(kMasterRows);
    std::unique_ptr<TForm1> window = openWindow(data, noctiva::audio::Backend::Null);
    if (!startUp(*window)) {
        state.SkipWithError("the window did not start");
        return;
    }
    double percent = 0;
    for (auto _ : state) {
        const double cpu0 = noctiva::bench::ProcessCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(5000);
        percent = (noctiva::bench::ProcessCpuSeconds() - cpu0) * 100.0 /
                  (static_cast<double>(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_percent"] = percent;
    window->close();
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return noctiva::bench::RunWidgetBenchmarks(argc, argv);
}
