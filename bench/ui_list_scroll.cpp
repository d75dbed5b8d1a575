// The widgets under load: a 10,000-row playlist scrolled by a page and repainted, a row added to
// it (the model's reset with the selection taken over again), and one spectrum frame drawn and
// painted. Runs under the offscreen platform unless another is set.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <array>
#include <cmath>
#include <memory>

#include "playlists/playlist.hpp"
#include "qt_main.hpp"
#include "ui/list_columns.hpp"
#include "ui/spectrum_view.hpp"
#include "ui/ws_list_view.hpp"

namespace {

using noctiva::playlists::Playlist;
using noctiva::playlists::PlaylistEntry;
using noctiva::playlists::RowClipboard;

// Row count shared by the list built below, the highlighted row (kRows / 2 = 5000) and the "rows"
// counter of the scroll benchmark.
constexpr int kRows = 10000;

// Members are built in declaration order, so clipboard exists before list takes it in its
// constructor; view is declared last and so is destroyed first, before the playlist it shows.
struct LongList {
    LongList() : list(clipboard) {
        {
            // The inner braces end the batch before the view is given the list, so the view
            // receives the finished 10,000 rows.
            Playlist::UpdateBatch batch(list);
            for (int i = 0; i < kRows; ++i) {
                PlaylistEntry entry;
                entry.DisplayName =
                    "Исполнитель " + std::to_string(i) + " - Песня " + std::to_string(i * 7 % 1000);
                entry.TimeText = "03:" + std::to_string(10 + i % 50);
                entry.FileName = "/music/" + std::to_string(i) + ".mp3";
                list.appendRow(entry);
            }
            list.renumber();
            list.setHighlighted(kRows / 2);
        }
        view.setPlaylist(&list, noctiva::ui::masterColumns());
        view.setDragInsideList(true);
        // The list's place in the window at its design size.
        view.resize(560, 330);
        view.show();
        // Handles the events queued by show() before any timing starts.
        QApplication::processEvents();
    }
    RowClipboard clipboard;
    Playlist list;
    noctiva::ui::TWsListView view;
};

void BM_ScrollPageAndRepaint(benchmark::State& state) {
    LongList shown;
    QScrollBar* bar = shown.view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        // Steps down one page and wraps to the top once the next step would pass the maximum, so
        // the loop can run any number of iterations.
        bar->setValue(next > bar->maximum() ? 0 : next);
        shown.view.viewport()->repaint();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ScrollPageAndRepaint)->Unit(benchmark::kMillisecond);

void BM_AppendRowToLongList(benchmark::State& state) {
    LongList shown;
    // Two selected rows that every append has to carry over; each iteration adds another row, so
    // the list grows past kRows as the benchmark runs.
    shown.list.setSelected(10, true);
    shown.list.setSelected(20, true);
    for (auto _ : state) {
        shown.list.appendRow(PlaylistEntry{"", "", "Новая", "00:01", "/music/new.mp3", 0});
        shown.view.viewport()->repaint();
    }
}
BENCHMARK(BM_AppendRowToLongList)->Unit(benchmark::kMillisecond);

void BM_SpectrumFrame(benchmark::State& state) {
    noctiva::ui::TSpectrumView view(187, 51);
    noctiva::engine::TSpectrum& s = view.spectrum();
    s.Mode = 1;
    s.MaxHeight = 35;
    s.Step = 2;
    s.BarWidth = 2;
    view.show();
    QApplication::processEvents();
    std::array<float, 513> data{};
    int frame = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            // Each frame moves the sine phase by one index, and every value stays between 0 and
            // 0.05.
            data[i] = 0.05f * static_cast<float>(std::abs(std::sin(0.01 * (i + frame))));
        }
        ++frame;
        view.DrawSpectrum(data, 1, -1);
        view.repaint();
    }
}
BENCHMARK(BM_SpectrumFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return noctiva::bench::RunWidgetBenchmarks(argc, argv);
}
