// Expanding a folder of 20,000 playable files in the folder tree, shown under the offscreen
// platform: the time until the first rows are painted, until the whole folder is in, and the
// longest single turn of the event loop meanwhile (how long the window could not answer).
// The folder is made once in the system's temporary folder and read from the warm cache. On a
// busy machine the wall-clock figures carry the waits for a core; longest_stall_cpu_ms is the
// window thread's own work in its longest turn, which the load does not inflate.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

#include "qt_main.hpp"
#include "timing.hpp"
#include "ui/sh_view.hpp"

namespace {

using noctiva::bench::Clock;
using noctiva::bench::MillisecondsSince;
constexpr int kFiles = 20000;

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Times each event delivered from the event loop (outermost only): the longest one is the
// longest time the window could not answer.
class TimingApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        const Clock::time_point start = Clock::now();
        const double startCpu = threadCpuMilliseconds();
        const bool done = QApplication::notify(receiver, event);
        longest_ = std::max(longest_, MillisecondsSince(start));
        longestCpu_ = std::max(longestCpu_, threadCpuMilliseconds() - startCpu);
        --depth_;
        return done;
    }
    void resetLongest() {
        longest_ = 0;
        longestCpu_ = 0;
    }
    double longestMs() const { return longest_; }
    double longestCpuMs() const { return longestCpu_; }

  private:
    int depth_ = 0;
    double longest_ = 0;
    double longestCpu_ = 0;
};

// Notes when the viewport first paints with rows in the folder.
class PaintWatch : public QObject {
  public:
    PaintWatch(const noctiva::ui::FolderTreeModel& model, const QModelIndex& folder)
        : model_(model), folder_(folder) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && firstRows == 0 && model_.rowCount(folder_) > 0) {
            // Painted here and now, so that the time includes the painting.
            watched->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            firstRows = MillisecondsSince(start);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    Clock::time_point start;
    double firstRows = 0;

  private:
    const noctiva::ui::FolderTreeModel& model_;
    QModelIndex folder_;
};

// <temp>/Big with kFiles tracks, made once.
const QTemporaryDir& bigFolder() {
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto made = std::make_unique<QTemporaryDir>();
        QDir(made->path()).mkpath("Big");
        for (int i = 0; i < kFiles; ++i) {
            QFile file(made->path() +
                       QString("/Big/Исполнитель %1 - Песня %2.mp3").arg(i).arg(i % 97));
            if (!file.open(QIODevice::WriteOnly)) {
                qFatal("cannot make the folder of tracks");
            }
        }
        return made;
    }();
    return *dir;
}

void BM_ExpandFolderOf20000Files(benchmark::State& state) {
    const QString root = bigFolder().path();
    double firstRows = 0;
    double whole = 0;
    double stall = 0;
    double stallCpu = 0;
    for (auto _ : state) {
        noctiva::ui::TRvFolderTreeView tree({{"Bench", root, noctiva::ui::VolumeType::Local}},
                                            nullptr);
        tree.resize(300, 600);
        tree.show();
        noctiva::ui::FolderTreeModel& model = tree.folderModel();
        const QModelIndex volume = model.index(0, 0, model.desktopIndex());
        tree.expand(volume);
        while (!model.isListed(volume)) {
            QApplication::processEvents();
        }
        QApplication::processEvents();

        // The window's own event loop runs; the application times every event it delivers, and
        // the first rows count as shown when the view paints them.
        QEventLoop loop;
        auto* app = static_cast<TimingApplication*>(QCoreApplication::instance());
        app->resetLongest();
        const QModelIndex big = model.index(0, 0, volume);
        QObject::connect(&model, &noctiva::ui::FolderTreeModel::listed, &loop,
                         [&](const QModelIndex& parent) {
                             if (parent == big) {
                                 loop.quit();
                             }
                         });
        PaintWatch paints(model, big);
        tree.viewport()->installEventFilter(&paints);

        const Clock::time_point start = Clock::now();
        paints.start = start;
        // As the operator's click would: from the event loop.
        QTimer::singleShot(0, &tree, [&tree, big] { tree.expand(big); });
        loop.exec();
        firstRows += paints.firstRows;
        const double longest = app->longestMs();
        stallCpu = std::max(stallCpu, app->longestCpuMs());
        tree.viewport()->repaint();
        whole += MillisecondsSince(start);
        stall = std::max(stall, longest);
        if (model.rowCount(big) != kFiles) {
            state.SkipWithError("the folder did not come in whole");
            break;
        }
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["first_rows_ms"] = firstRows / runs;
    state.counters["whole_folder_ms"] = whole / runs;
    state.counters["longest_stall_ms"] = stall;
    state.counters["longest_stall_cpu_ms"] = stallCpu;
}
BENCHMARK(BM_ExpandFolderOf20000Files)->Unit(benchmark::kMillisecond)->Iterations(5);

// The worker's part alone: reading and sorting the folder.
void BM_ListFolderOf20000Files(benchmark::State& state) {
    const QString big = bigFolder().path() + "/Big";
    for (auto _ : state) {
        benchmark::DoNotOptimize(noctiva::ui::listFolder(big).items.size());
    }
}
BENCHMARK(BM_ListFolderOf20000Files)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return noctiva::bench::RunWidgetBenchmarks<TimingApplication>(argc, argv);
}
