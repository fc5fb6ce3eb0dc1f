// The Trends window over an archive of a million beacons: how long it takes from asking for a
// channel's trend to the chart drawn, for a month (buckets of a few hours, read from the
// beacons) and for all of it (buckets of days, read from the day summaries). Prints the median
// of several redraws of each; the target is 200 ms.
//
//   ui_trends_bench [BEACONS]
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_store.h"
#include "log_builder.h"
#include "trend_chart.h"
#include "trends_window.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kFirstPass = 820454400;  // 2026-01-01 on the on-board clock
constexpr int kPassBeacons = 40;                 // 20 minutes, a beacon each 30 s
constexpr std::uint32_t kPassEvery = 90 * 60;
constexpr int kRuns = 7;
constexpr int kVolts = 19;  // EPS1 VBatSat

// Passes of both spacecraft, one after the other, a battery voltage wandering slowly.
void FillArchive(const std::string& path, std::uint64_t beacons) {
    auto store = hk::archive::OpenArchive(path, hk::archive::ArchiveAccess::Add);
    hk::archive::BeaconBatch batch{"bench", "generated.kss", {}};
    std::uint64_t made = 0;
    for (std::uint32_t pass = 0; made < beacons; ++pass) {
        const char* callSign = pass % 2 ? "QX0VLM" : "QX0PRV";
        for (int i = 0; i < kPassBeacons && made < beacons; ++i, ++made) {
            hk::testkit::BeaconBuilder builder(callSign);
            builder.ObcSeconds(kFirstPass + pass * kPassEvery + static_cast<std::uint32_t>(i) * 30)
                .ChannelRaw(1, static_cast<std::int64_t>(made % 65536))
                .ChannelRaw(kVolts, 2000 + static_cast<std::int64_t>((made / 997) % 300) + i);
            batch.beacons.push_back({{builder.Payload().begin(), builder.Payload().end()}, ""});
        }
        if (batch.beacons.size() >= store->LogBatchSize()) {
            store->AddBeacons(batch);
            batch.beacons.clear();
        }
    }
    store->AddBeacons(batch);
}

// Redraws and waits for the chart; gives the milliseconds it took.
double TimeRedraw(hk::TrendsWindow& window) {
    QEventLoop loop;
    QObject::connect(&window, &hk::TrendsWindow::drawn, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    window.Redraw();
    loop.exec();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(hk::TrendsWindow& window) {
    std::vector<double> millis;
    TimeRedraw(window);  // the file's pages read once
    for (int run = 0; run < kRuns; ++run) {
        millis.push_back(TimeRedraw(window));
    }
    std::sort(millis.begin(), millis.end());
    return millis[millis.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const std::uint64_t beacons = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const fs::path folder =
        fs::temp_directory_path() /
        ("hkdecoder-trends-bench-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(folder);
    const std::string path = (folder / "archive.db").string();
    QElapsedTimer filling;
    filling.start();
    FillArchive(path, beacons);
    std::printf("%llu beacons added in %.1f s\n", static_cast<unsigned long long>(beacons),
                static_cast<double>(filling.elapsed()) / 1000);

    hk::TrendsWindow window(hk::TrendsHooks{
        .settings =
            [&] {
                return hk::ArchiveSettings{.url = QString::fromStdString(path), .station = "bench"};
            },
        .openLog = [](const QString&, int) { return QString(); },
        .logFolder = QString::fromStdString(folder.string())});
    window.resize(900, 500);
    window.show();
    window.channelChooser()->setCurrentIndex(kVolts);
    window.spacecraftChooser()->setCurrentIndex(0);

    // The third month of the passes.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(946684800 + kFirstPass, Qt::UTC);
    window.spanChooser()->setCurrentIndex(window.spanChooser()->findText("From … to …"));
    window.fromEdit()->setDateTime(start.addMonths(2));
    window.toEdit()->setDateTime(start.addMonths(3));
    const double month = Median(window);
    std::printf("a month of a channel: %.1f ms (median of %d; %zu buckets)\n", month, kRuns,
                window.chart()->Buckets().size());

    window.spanChooser()->setCurrentIndex(window.spanChooser()->findText("All"));
    const double all = Median(window);
    std::printf("all of it (%.0f days): %.1f ms (median of %d; %zu buckets)\n",
                static_cast<double>(beacons) / kPassBeacons * kPassEvery / 86400, all, kRuns,
                window.chart()->Buckets().size());
    window.close();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
