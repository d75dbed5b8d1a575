#pragma once

// The main of a benchmark program that builds widgets: Qt's application object (the offscreen
// platform unless the caller chose one), then the benchmarks named on the command line.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QtGlobal>

namespace noctiva::bench {

template <typename Application = QApplication>
int RunWidgetBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace noctiva::bench
