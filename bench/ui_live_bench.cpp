// A beacon that arrives live while 999 are loaded must show at once: well under one frame
// (16 ms) from its bytes to the grid, the position text and the chart of all 1000 beacons. So
// must one arriving while the store is full, when the oldest beacon gives way and every row
// moves. The chart is re-plotted in full (as on a channel switch) or as beacons joining.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "beacon_view.h"
#include "form1.h"
#include "live_reception.h"
#include "log_builder.h"
#include "log_opening.h"

namespace {

namespace fs = std::filesystem;

hk::testkit::BeaconBuilder WanderingBeacon(int n) {
    hk::testkit::BeaconBuilder beacon;
    for (int channel = 0; channel < hk::kChannelCount; ++channel) {
        beacon.ChannelRaw(
            channel, hk::testkit::RawForValue(channel, channel + std::sin(n / 20.0 + channel)));
    }
    return beacon;
}

// A log of 999 beacons (or of a full store), one receive stamp a second, in a folder of its own.
struct Logs {
    explicit Logs(int beacons)
        : folder(fs::temp_directory_path() / ("ui_live_bench_" + std::to_string(getpid()))) {
        fs::create_directories(folder / "records");
        hk::testkit::LogBuilder log;
        for (int n = 0; n < beacons; ++n) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "2017-07-28 %02d:%02d:%02d", n / 3600, n / 60 % 60,
                          n % 60);
            log.TimeStamp(stamp).Beacon(WanderingBeacon(n));
        }
        std::ofstream((folder / "pass.kss").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(log.bytes().data()),
                   static_cast<std::streamsize>(log.bytes().size()));
    }
    ~Logs() { fs::remove_all(folder); }
    fs::path folder;
};

// Each beacon arrives as a server sends it: through the reception (dated, recorded, read) to
// what the window does when beacons join: the view on the newest and the chart re-plotted.
// Arguments: bar chart or line, store full or not, chart re-plotted in full or as joined.
void RunArrivals(benchmark::State& run, bool repaint) {
    const bool full = run.range(1) != 0;
    const bool joined = run.range(2) != 0;
    const Logs logs(full ? hk::kStoreCapacity : hk::kStoreCapacity - 1);
    hk::Loading loading;
    hk::Form1 form(loading);
    form.InitChannelLabels();
    form.ui().Check1->setChecked(run.range(0) != 0);
    form.show();
    hk::testkit::LogBuilder arriving;
    arriving.Beacon(WanderingBeacon(999));
    const hk::testkit::Bytes& bytes = arriving.bytes();
    for (auto _ : run) {
        run.PauseTiming();
        form.OpenLogsAtStart({QString::fromStdString((logs.folder / "pass.kss").string())});
        while (form.opening().Running()) {
            QApplication::processEvents();
        }
        hk::LiveReception reception(loading, "bench", (logs.folder / "records").string());
        loading.SetStoreRule(hk::StoreRule::Newest);
        QApplication::processEvents();
        run.ResumeTiming();

        const std::int32_t before = loading.BeaconCount();
        reception.Feed(bytes, std::chrono::system_clock::now(), {});
        form.view().ShowJoined(before);
        if (joined) {
            form.PlotJoined();
        } else {
            form.PlotChannel(form.SelectedChannel());
        }
        if (repaint) {
            QApplication::processEvents();
        }
        if (loading.BeaconCount() != hk::kStoreCapacity) {
            run.SkipWithError("the beacon did not join");
        }
    }
}

void Arguments(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"bar", "full", "joined"})->Unit(benchmark::kMillisecond);
    for (const int bar : {1, 0}) {
        for (const int full : {0, 1}) {
            for (const int joined : {0, 1}) {
                bench->Args({bar, full, joined});
            }
        }
    }
}

void BM_BeaconArrives(benchmark::State& run) { RunArrivals(run, false); }
BENCHMARK(BM_BeaconArrives)->Apply(Arguments);

// The same and the repaint it causes, as the user sees it.
void BM_BeaconArrivesRepainted(benchmark::State& run) { RunArrivals(run, true); }
BENCHMARK(BM_BeaconArrivesRepainted)->Apply(Arguments);

}  // namespace
