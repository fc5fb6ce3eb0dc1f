// A channel switch on a full store of 1000 beacons must feel instant: well under one frame
// (16 ms) from the click to the repainted window. So must the chart's answers to the mouse.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPixmap>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "channel_chart.h"
#include "form1.h"
#include "kiss_reader.h"
#include "log_builder.h"

namespace {

// A full store of 1000 beacons: values that wander, one receive stamp a second. The log goes
// through a temporary file, as a loading is read from logs.
void FillStore(hk::Loading& loading) {
    hk::testkit::LogBuilder log;
    for (int n = 0; n < hk::kStoreCapacity; ++n) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2017-07-28 %02d:%02d:%02d", n / 3600, n / 60 % 60,
                      n % 60);
        hk::testkit::BeaconBuilder beacon;
        for (int channel = 0; channel < hk::kChannelCount; ++channel) {
            beacon.ChannelRaw(
                channel, hk::testkit::RawForValue(channel, channel + std::sin(n / 20.0 + channel)));
        }
        log.TimeStamp(stamp).Beacon(beacon);
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("ui_chart_bench_" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(log.bytes().data()),
               static_cast<std::streamsize>(log.bytes().size()));
    hk::ReadKissLog(loading, path.string());
    std::filesystem::remove(path);
}

// The window with 1000 beacons loaded and channel 3 plotted; bar or line chart.
struct LoadedWindow {
    explicit LoadedWindow(bool bar) {
        form = std::make_unique<hk::Form1>(loading);
        form->InitChannelLabels();
        FillStore(loading);
        form->ui().Check1->setChecked(bar);
        form->show();
        form->SelectChannel(3);
        QApplication::processEvents();
    }
    hk::Loading loading;
    std::unique_ptr<hk::Form1> form;
};

// Switches between two channels of the loaded window, then does what follows a switch.
template <typename AfterSwitch>
void RunSwitches(benchmark::State& run, AfterSwitch afterSwitch) {
    LoadedWindow window(run.range(0) != 0);
    int channel = 4;
    for (auto _ : run) {
        window.form->SelectChannel(channel);
        afterSwitch(*window.form);
        channel = channel == 4 ? 5 : 4;
    }
}

// The switch itself: highlight, beacon view and the new plot.
void BM_ChannelSwitch(benchmark::State& run) {
    RunSwitches(run, [](hk::Form1&) {});
}
BENCHMARK(BM_ChannelSwitch)->Arg(1)->Arg(0)->ArgName("bar")->Unit(benchmark::kMillisecond);

// The switch and the repaint it causes, as the user sees it.
void BM_ChannelSwitchRepainted(benchmark::State& run) {
    RunSwitches(run, [](hk::Form1&) { QApplication::processEvents(); });
}
BENCHMARK(BM_ChannelSwitchRepainted)->Arg(1)->Arg(0)->ArgName("bar")->Unit(benchmark::kMillisecond);

// The switch and a full new drawing of the chart, not only of what changed.
void BM_ChannelSwitchChartDrawn(benchmark::State& run) {
    RunSwitches(run,
                [](hk::Form1& form) { benchmark::DoNotOptimize(form.chart().MSChart1->grab()); });
}
BENCHMARK(BM_ChannelSwitchChartDrawn)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("bar")
    ->Unit(benchmark::kMillisecond);

// The place over a row of the loaded window's chart, halfway up the plot.
QPoint PlaceOfRow(hk::Form1& form, int row) {
    hk::ChannelChart& chart = form.chart();
    const qreal middle = (chart.ValueAxis()->min() + chart.ValueAxis()->max()) / 2;
    return chart.MSChart1->mapFromScene(
        chart.MSChart1->chart()->mapToPosition(QPointF(row, middle), chart.Line()));
}

void Send(QWidget* to, QEvent& event) { QApplication::sendEvent(to, &event); }

void MouseEvent(QWidget* to, QEvent::Type type, QPoint place, Qt::MouseButtons buttons) {
    QMouseEvent event(type, place, to->mapToGlobal(place),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    Send(to, event);
}

// One mouse gesture on the chart of a full store, then the repaint it causes.
template <typename Gesture>
void RunGestures(benchmark::State& run, Gesture gesture) {
    LoadedWindow window(run.range(0) != 0);
    QWidget* viewport = window.form->chart().MSChart1->viewport();
    int n = 0;
    for (auto _ : run) {
        gesture(*window.form, viewport, n++);
        QApplication::processEvents();
    }
}

// The pointer moves from row to row and tells each beacon.
void BM_ChartHover(benchmark::State& run) {
    RunGestures(run, [](hk::Form1& form, QWidget* viewport, int n) {
        MouseEvent(viewport, QEvent::MouseMove, PlaceOfRow(form, n % 997), Qt::NoButton);
    });
}
BENCHMARK(BM_ChartHover)->Arg(1)->Arg(0)->ArgName("bar")->Unit(benchmark::kMillisecond);

// A click on a bar shows its beacon in the grid.
void BM_ChartClickToBeacon(benchmark::State& run) {
    RunGestures(run, [](hk::Form1& form, QWidget* viewport, int n) {
        const QPoint place = PlaceOfRow(form, (n * 37) % 1000);
        MouseEvent(viewport, QEvent::MouseButtonPress, place, Qt::LeftButton);
        MouseEvent(viewport, QEvent::MouseButtonRelease, place, Qt::NoButton);
    });
}
BENCHMARK(BM_ChartClickToBeacon)->Arg(1)->Arg(0)->ArgName("bar")->Unit(benchmark::kMillisecond);

// One notch of the wheel, in and out by turns.
void BM_ChartWheelZoom(benchmark::State& run) {
    RunGestures(run, [](hk::Form1& form, QWidget* viewport, int n) {
        const QPoint place = PlaceOfRow(form, 500);
        QWheelEvent wheel(place, viewport->mapToGlobal(place), QPoint(),
                          QPoint(0, n % 2 == 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        Send(viewport, wheel);
    });
}
BENCHMARK(BM_ChartWheelZoom)->Arg(1)->Arg(0)->ArgName("bar")->Unit(benchmark::kMillisecond);

// One step of a drag on a zoomed chart, to and fro.
void BM_ChartDragPan(benchmark::State& run) {
    LoadedWindow window(run.range(0) != 0);
    hk::Form1& form = *window.form;
    form.chart().ShowRows(300, 500);
    QWidget* viewport = form.chart().MSChart1->viewport();
    const QPoint start = PlaceOfRow(form, 400);
    MouseEvent(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    int n = 0;
    for (auto _ : run) {
        MouseEvent(viewport, QEvent::MouseMove, start + QPoint(n++ % 2 == 0 ? 40 : -40, 0),
                   Qt::LeftButton);
        QApplication::processEvents();
    }
    MouseEvent(viewport, QEvent::MouseButtonRelease, start, Qt::NoButton);
}
BENCHMARK(BM_ChartDragPan)->Arg(1)->Arg(0)->ArgName("bar")->Unit(benchmark::kMillisecond);

// A double click shows the whole loading again after a zoom (the zoom is not timed).
void BM_ChartDoubleClickReset(benchmark::State& run) {
    LoadedWindow window(run.range(0) != 0);
    hk::Form1& form = *window.form;
    QWidget* viewport = form.chart().MSChart1->viewport();
    for (auto _ : run) {
        run.PauseTiming();
        form.chart().ShowRows(300, 500);
        QApplication::processEvents();
        const QPoint place = PlaceOfRow(form, 400);
        run.ResumeTiming();
        MouseEvent(viewport, QEvent::MouseButtonDblClick, place, Qt::LeftButton);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ChartDoubleClickReset)->Arg(1)->Arg(0)->ArgName("bar")->Unit(benchmark::kMillisecond);

}  // namespace
