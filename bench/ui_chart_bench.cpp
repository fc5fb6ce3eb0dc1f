// A channel switch on a full store of 1000 beacons must feel instant: well under one frame
// (16 ms) from the click to the repainted window.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QPixmap>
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

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
