// Expanding a folder of 20,000 playable files in the folder tree, shown under the offscreen
// platform: the time until the first rows are painted, until the whole folder is in, and the
// longest single turn of the event loop meanwhile (how long the window could not answer).
// The folder is made once in the system's temporary folder and read from the warm cache. On a
// busy machine the wall-clock figures carry the waits for a core; longest_stall_cpu_ms is the
// window thread's own work in its longest turn, which the load does not inflate.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

#include "ui/sh_view.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFiles = 20000;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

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
        const QModelIndex big = model.index(0, 0, volume);
        QApplication::processEvents();

        const Clock::time_point start = Clock::now();
        tree.expand(big);
        bool shown = false;
        double longest = 0;
        while (!model.isListed(big)) {
            const Clock::time_point turn = Clock::now();
            const double turnCpu = threadCpuMilliseconds();
            QApplication::processEvents();
            if (!shown && model.rowCount(big) > 0) {
                // The rows as the operator sees them: laid out and painted.
                tree.viewport()->repaint();
                shown = true;
                firstRows += millisecondsBetween(start, Clock::now());
            }
            longest = std::max(longest, millisecondsBetween(turn, Clock::now()));
            stallCpu = std::max(stallCpu, threadCpuMilliseconds() - turnCpu);
        }
        tree.viewport()->repaint();
        whole += millisecondsBetween(start, Clock::now());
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
