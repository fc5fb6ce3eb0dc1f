#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QAreaSeries>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "archive_commands.h"
#include "archive_store.h"
#include "channel_chart.h"
#include "channel_grid.h"
#include "channel_table.h"
#include "live_archiving.h"
#include "live_input.h"
#include "loading_archiving.h"
#include "log_opening.h"
#include "program_settings.h"
#include "qt_texts.h"
#include "station_panel.h"
#include "stations_tooltip.h"
#include "telemetry_generator.h"
#include "trend_chart.h"
#include "trend_range.h"
#include "trends_window.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using namespace std::chrono;

constexpr int kVolts = ChannelCaptioned("CDH 1.5V");

// 2017-07-28 00:00:00 UTC, as seconds of the on-board clock (from 2000) and of Unix time.
constexpr std::int64_t kDayStart2000 =
    (sys_days(year(2017) / 7 / 28) - sys_days(year(2000) / 1 / 1)).count() * 86400;
constexpr archive::UnixSeconds kDayStartUnix =
    sys_days(year(2017) / 7 / 28).time_since_epoch().count() * 86400;

class ArchiveWindowTest : public WindowTest {
  protected:
    ArchiveWindowTest() { UseArchive(archivePath()); }

    std::string archivePath() const { return (folder.path() / "archive.sqlite").string(); }
    void UseArchive(const std::string& url) {
        form->archive().SetSettings(
            {.url = QString::fromStdString(url), .station = "DK0TEST", .addLiveBeacons = false});
    }
    void AddLoadingAndWait() {
        form->archive().MnuAddToArchive->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!form->archive().adding().Running(), 15000);
    }
    // Beacons of Perivane every ten minutes (over six hours for 36) from the day's start,
    // CDH 1.5V rising by 0.01 V each.
    void FillArchive(int count = 36) {
        std::vector<int> minutes;
        for (int number = 0; number < count; ++number) {
            minutes.push_back(number * 10);
        }
        FillArchiveAt(minutes);
    }
    // A beacon of Perivane at each of the minutes after the day's start, numbered from 0.
    void FillArchiveAt(const std::vector<int>& minutes) { FillArchiveAt(minutes, archivePath()); }
    void FillArchiveAt(const std::vector<int>& minutes, const std::string& path) {
        archive::BeaconBatch batch{.station = "DK0FILL", .source = "fill.kss", .beacons = {}};
        for (int number = 0; number < static_cast<int>(minutes.size()); ++number) {
            testkit::BeaconBuilder beacon = NumberedBeacon(number);
            beacon.ObcSeconds(static_cast<std::uint32_t>(
                kDayStart2000 + minutes[static_cast<std::size_t>(number)] * 60));
            const auto& payload = beacon.Payload();
            batch.beacons.push_back({.payload = {payload.begin(), payload.end()},
                                     .rxText = "2017-07-28 12:00:" + std::to_string(10 + number)});
        }
        archive::OpenArchive(path, archive::ArchiveAccess::Add)->AddBeacons(batch);
    }
    TrendsWindow& OpenTrends() {
        form->archive().MnuTrends->trigger();
        TrendsWindow* window = form->archive().trendsWindow();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([window] { return !window->Busy(); }, 15000));
        return *window;
    }
    // All of the archive, CDH 1.5V, drawn.
    void DrawVoltsOverAll(TrendsWindow& window) {
        window.channelChooser()->setCurrentIndex(kVolts);
        window.spanChooser()->setCurrentIndex(window.spanChooser()->findText("All"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), 15000);
        ASSERT_FALSE(window.chart()->Buckets().empty())
            << window.statusLabel()->text().toStdString();
    }
};

TEST_F(ArchiveWindowTest, AddingALoadingTwiceAddsItsBeaconsOnce) {
    OpenLogs({Log("five.kss", NumberedLog(1, 5))});
    ASSERT_EQ(loading.BeaconCount(), 5);

    AddLoadingAndWait();
    EXPECT_TRUE(Status().contains("5 new, 0 already there")) << Status().toStdString();
    AddLoadingAndWait();
    EXPECT_TRUE(Status().contains("0 new, 5 already there")) << Status().toStdString();
    EXPECT_TRUE(messages->shown.empty());

    const auto store = archive::OpenArchive(archivePath(), archive::ArchiveAccess::Read);
    EXPECT_EQ(store->BeaconCount(), 5u);
    // The beacon on view now names the station that heard it.
    QTRY_VERIFY_WITH_TIMEOUT(form->ui().Label6->toolTip().contains("DK0TEST"), 15000);
    EXPECT_TRUE(form->ui().Label6->toolTip().contains(StampOf(1).c_str()))
        << form->ui().Label6->toolTip().toStdString();
}

// The store keeps the first 1000 beacons of a loading; the archive takes every beacon of its
// logs, read again from the files, and the beacons the window holds of a log that is gone.
TEST_F(ArchiveWindowTest, AddingALoadingAddsEveryBeaconOfItsLogs) {
    // The window reads the logs chosen in alphabetical order: this one first.
    const QString early = Log("early.kss", NumberedLog(1, 5));
    const QString large = folder.Write("large.kss", testkit::MakeTelemetryLog(7, 30));
    const struct {
        const char* what;
        QStringList logs;
        QString removed;
        // Beacons the archive holds afterwards; -1: every beacon of the loading.
        std::int64_t kept;
        const char* said;
    } cases[] = {
        {"a log larger than the store", {large}, {}, -1, nullptr},
        {"a log removed before the command, whose beacons the window holds",
         {early, large},
         early,
         -1,
         "early.kss could not be read again (no such file or directory): the 5 of its 5 beacons "
         "the window holds were added instead"},
        {"a log removed before the command, of whose beacons the window holds some",
         {early, large},
         large,
         kStoreCapacity,
         "large.kss could not be read again (no such file or directory): the 995 of its "},
    };
    int archives = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& log : c.logs) {
            if (!QFileInfo::exists(log)) {
                QFile::copy(folder.PathOf("kept-" + QFileInfo(log).fileName().toStdString()), log);
            }
        }
        OpenLogs(c.logs);
        ASSERT_EQ(loading.BeaconCount(), kStoreCapacity);
        ASSERT_GT(loading.BeaconsInLoading(), kStoreCapacity);
        if (!c.removed.isEmpty()) {
            ASSERT_TRUE(QFile::rename(
                c.removed, folder.PathOf("kept-" + QFileInfo(c.removed).fileName().toStdString())));
        }
        const std::string path = (folder.path() / ("every" + std::to_string(++archives))).string();
        UseArchive(path);
        auto* command = form->findChild<QAction*>(QStringLiteral("MnuAddToArchive"));
        ASSERT_NE(command, nullptr);
        command->trigger();
        // A second click while the first runs adds nothing more.
        EXPECT_FALSE(command->isEnabled());
        form->archive().adding().AddLoading();
        QTRY_VERIFY_WITH_TIMEOUT(!form->archive().adding().Running(), 60000);
        EXPECT_TRUE(command->isEnabled());

        const std::int64_t kept = c.kept < 0 ? loading.BeaconsInLoading() : c.kept;
        const QString counts = QStringLiteral("%1 new, 0 already there").arg(kept);
        EXPECT_TRUE(Status().contains(counts)) << Status().toStdString();
        if (c.said != nullptr) {
            EXPECT_TRUE(Status().contains(c.said)) << Status().toStdString();
        }
        EXPECT_TRUE(messages->shown.empty());
        const auto store = archive::OpenArchive(path, archive::ArchiveAccess::Read);
        EXPECT_EQ(store->BeaconCount(), static_cast<std::uint64_t>(kept));
        // Each beacon came with the stamp its log gave it.
        std::uint64_t unstamped = 0;
        store->ReadBeacons({}, [&](const archive::StoredBeacon& beacon) {
            unstamped += beacon.rxText.empty() ? 1 : 0;
            return true;
        });
        EXPECT_EQ(unstamped, 0u);
    }
}

TEST_F(ArchiveWindowTest, AnArchiveThatCannotBeAddedToIsSaidAndTheWindowGoesOn) {
    const struct {
        const char* what;
        std::string url;
    } cases[] = {
        {"not an archive", folder.Write("notes.sqlite", testkit::Bytes(4096, 'x')).toStdString()},
        {"a folder that is not there", (folder.path() / "missing" / "a.sqlite").string()},
        {"a server that is down", "postgresql://127.0.0.1:1/archive?connect_timeout=2"},
    };
    OpenLogs({Log("three.kss", NumberedLog(1, 3))});
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.what);
        messages->shown.clear();
        UseArchive(bad.url);
        AddLoadingAndWait();
        EXPECT_TRUE(Status().contains("could not be added to the archive"))
            << Status().toStdString();
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, Status());
        EXPECT_TRUE(form->archive().MnuAddToArchive->isEnabled());
    }
    // The window still opens logs.
    OpenLogs({Log("two.kss", NumberedLog(1, 2))});
    EXPECT_EQ(loading.BeaconCount(), 2);
}

// The default archive lies in the program's folder in the user's data folder, which is made
// when the archive is first added to; a folder that cannot be made is said with the reason.
TEST_F(ArchiveWindowTest, TheDefaultArchivesFolderIsMadeOnFirstUse) {
    struct RestoreDataHome {
        QByteArray value = qgetenv("XDG_DATA_HOME");
        ~RestoreDataHome() { qputenv("XDG_DATA_HOME", value); }
    } restore;
    folder.Write("in-the-way", testkit::Bytes{'x'});
    const struct {
        const char* what;
        QString dataHome;
        const char* said;
    } cases[] = {
        {"a data folder not there yet", folder.PathOf("home/data"), "5 new, 0 already there"},
        {"a file where the data folder should be", folder.PathOf("in-the-way"),
         "in-the-way/hkdecoder could not be made: Not a directory"},
    };
    OpenLogs({Log("five.kss", NumberedLog(1, 5))});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("XDG_DATA_HOME", QFile::encodeName(c.dataHome));
        ASSERT_EQ(DefaultArchiveUrl(), c.dataHome + "/hkdecoder/archive.sqlite");
        UseArchive(DefaultArchiveUrl().toStdString());
        AddLoadingAndWait();
        EXPECT_TRUE(Status().contains(c.said)) << Status().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(folder.PathOf("home/data/hkdecoder/archive.sqlite")));
}

TEST_F(ArchiveWindowTest, ThePasswordOfAServerIsNeitherKeptNorShown) {
    UseArchive("postgresql://hk:secret@127.0.0.1:1/archive");
    EXPECT_EQ(form->archive().Settings().url, "postgresql://hk@127.0.0.1:1/archive");
    EXPECT_EQ(SavedArchiveSettings().url, "postgresql://hk@127.0.0.1:1/archive");
}

TEST_F(ArchiveWindowTest, TheTrendsWindowDrawsTheBucketsTheArchiveComputes) {
    FillArchive();
    TrendsWindow& window = OpenTrends();
    DrawVoltsOverAll(window);

    const auto store = archive::OpenArchive(archivePath(), archive::ArchiveAccess::Read);
    const std::optional<TrendRange> range = DatedRange(*store, "PERIVANE");
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->from, kDayStartUnix);
    EXPECT_EQ(range->to, kDayStartUnix + 35 * 600 + 1);
    const std::vector<archive::TrendBucket> expected =
        store->Trend(kVolts, "PERIVANE", range->from, range->to, window.chart()->BucketsWanted());

    const TrendChart& chart = *window.chart();
    ASSERT_EQ(chart.Mean()->count(), static_cast<qsizetype>(expected.size()));
    ASSERT_EQ(chart.Upper()->count(), chart.Mean()->count());
    ASSERT_EQ(chart.Lower()->count(), chart.Mean()->count());
    std::uint64_t beacons = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto at = static_cast<qsizetype>(i);
        EXPECT_DOUBLE_EQ(chart.Mean()->at(at).y(), expected[i].mean);
        EXPECT_DOUBLE_EQ(chart.Upper()->at(at).y(), expected[i].max);
        EXPECT_DOUBLE_EQ(chart.Lower()->at(at).y(), expected[i].min);
        EXPECT_GE(chart.Mean()->at(at).x(), expected[i].start);
        EXPECT_LT(chart.Mean()->at(at).x(), expected[i].end);
        beacons += expected[i].count;
    }
    EXPECT_EQ(beacons, 36u);
    EXPECT_DOUBLE_EQ(expected.front().min, 0.0);
    EXPECT_NEAR(expected.back().max, 0.35, 0.0005);  // as the channel's resolution gives it

    // Another spacecraft has nothing in the archive.
    window.spacecraftChooser()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), 15000);
    EXPECT_TRUE(window.chart()->Buckets().empty());
    EXPECT_TRUE(window.statusLabel()->text().contains("No values"))
        << window.statusLabel()->text().toStdString();
}

TEST_F(ArchiveWindowTest, PointingAtABucketTellsItsCountAndValues) {
    FillArchive();
    TrendsWindow& window = OpenTrends();
    window.resize(1000, 600);
    DrawVoltsOverAll(window);
    TrendChart& chart = *window.chart();
    const std::size_t last = chart.Buckets().size() - 1;
    QTest::mouseMove(chart.viewport(), chart.PlaceOf(last));
    const archive::TrendBucket& bucket = chart.Buckets()[last];
    const QString text = window.hoverLabel()->text();
    EXPECT_EQ(text, BucketText(bucket, "V")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("%1 beacon").arg(bucket.count))) << text.toStdString();
    EXPECT_TRUE(text.contains("max 0.35 V")) << text.toStdString();
    EXPECT_TRUE(text.contains(UtcText(bucket.start))) << text.toStdString();
}

TEST_F(ArchiveWindowTest, AClickOnABucketOpensItsBeaconsInTheMainWindow) {
    FillArchive();
    TrendsWindow& window = OpenTrends();
    DrawVoltsOverAll(window);
    TrendChart& chart = *window.chart();
    const archive::TrendBucket bucket = chart.Buckets().front();
    QSignalSpy opened(&window, &TrendsWindow::bucketOpened);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.PlaceOf(0));
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 15000);
    const QString path = opened.at(0).at(0).toString();
    EXPECT_EQ(opened.at(0).at(1).toString(), QString())
        << window.statusLabel()->text().toStdString();
    EXPECT_TRUE(path.startsWith(ArchivedLogFolder())) << path.toStdString();
    WaitForOpening();
    // The main window comes to the front on the bucket's first beacon, the trend's channel
    // selected.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }));
    EXPECT_EQ(form->ui().HScroll1->value(), 1);
    EXPECT_EQ(form->SelectedChannel(), kVolts);
    EXPECT_TRUE(form->grid().Option1[kVolts]->isChecked());

    ASSERT_EQ(static_cast<std::uint64_t>(loading.BeaconCount()), bucket.count);
    for (std::int32_t slot = 1; slot <= loading.BeaconCount(); ++slot) {
        SCOPED_TRACE(slot);
        const BeaconRecord& beacon = loading.Beacons()[slot];
        // The bucket's beacons, each with its own receive stamp, in on-board time order.
        EXPECT_EQ(beacon.RxText, "2017-07-28 12:00:" + std::to_string(10 + slot - 1));
        EXPECT_DOUBLE_EQ(beacon.Values[kVolts], (slot - 1) / 100.0);
    }
    // A second click writes a log of its own beside the first.
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.PlaceOf(0));
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 2, 15000);
    EXPECT_NE(opened.at(1).at(0).toString(), path);
    EXPECT_TRUE(QFileInfo::exists(path));
    WaitForOpening();
}

// The runs of the trend drawn unbroken: a band and a mean line each.
std::vector<QLineSeries*> MeanRuns(const TrendChart& chart) {
    std::vector<QLineSeries*> runs;
    for (QAbstractSeries* series : chart.chart()->series()) {
        if (series->objectName() == "TrendMean") {
            runs.push_back(qobject_cast<QLineSeries*>(series));
        }
    }
    return runs;
}

TEST_F(ArchiveWindowTest, TheTrendBreaksWhereNoBeaconCameForLongerThanAPass) {
    const struct {
        const char* what;
        std::vector<int> minutes;
        std::size_t runs;
    } cases[] = {
        {"a beacon every ten minutes", {0, 10, 20, 30, 40, 50, 60}, 1},
        {"two passes three hours apart", {0, 5, 10, 15, 195, 200, 205, 210}, 2},
        {"three passes", {0, 5, 10, 100, 105, 300, 305, 310}, 3},
    };
    int archives = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder.path() / ("gaps" + std::to_string(++archives))).string();
        FillArchiveAt(c.minutes, path);
        UseArchive(path);
        TrendsWindow& window = OpenTrends();
        window.channelChooser()->setCurrentIndex(kVolts);
        window.spanChooser()->setCurrentIndex(window.spanChooser()->findText("All"));
        window.Redraw();
        QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), 15000);
        const TrendChart& chart = *window.chart();
        const std::vector<QLineSeries*> runs = MeanRuns(chart);
        ASSERT_EQ(runs.size(), c.runs);
        // Every bucket is drawn once, in time order over the runs; a pass's buckets stay
        // together.
        std::vector<qreal> drawn;
        for (const QLineSeries* run : runs) {
            for (const QPointF& point : run->points()) {
                drawn.push_back(point.x());
            }
        }
        ASSERT_EQ(drawn.size(), chart.Buckets().size());
        for (std::size_t run = 1; run < runs.size(); ++run) {
            const qreal before = runs[run - 1]->points().back().x();
            const qreal after = runs[run]->points().front().x();
            EXPECT_GT(after - before, 15 * 60);
        }
    }
}

TEST_F(ArchiveWindowTest, TheTrendTakesTheSpacecraftsColourOfTheMainChart) {
    FillArchive(3);
    TrendsWindow& window = OpenTrends();
    OpenLogs({Log("three.kss", NumberedLog(1, 3))});
    const struct {
        const char* shown;
        QColor colour;
    } cases[] = {
        {"Velmorra", form->chart().LineOf(1)->color()},
        {"Perivane", form->chart().LineOf(0)->color()},
        {"Other senders", form->chart().LineOf(kOtherSenders)->color()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        window.spacecraftChooser()->setCurrentIndex(window.spacecraftChooser()->findText(c.shown));
        QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), 15000);
        for (QLineSeries* mean : MeanRuns(*window.chart())) {
            EXPECT_EQ(mean->color(), c.colour);
        }
        EXPECT_EQ(window.chart()->Band()->color().rgb(), c.colour.rgb());
    }
}

TEST_F(ArchiveWindowTest, FromAndToFollowTheRangeChosen) {
    FillArchive();
    TrendsWindow& window = OpenTrends();
    DrawVoltsOverAll(window);
    EXPECT_EQ(window.fromEdit()->dateTime().toSecsSinceEpoch(), kDayStartUnix);
    EXPECT_EQ(window.toEdit()->dateTime().toSecsSinceEpoch(), kDayStartUnix + 35 * 600 + 1);

    window.spanChooser()->setCurrentIndex(window.spanChooser()->findText("Last week"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), 15000);
    EXPECT_EQ(window.fromEdit()->dateTime().secsTo(window.toEdit()->dateTime()), 7 * 86400);
    EXPECT_FALSE(window.fromEdit()->isEnabled());

    // Chosen, From … to … starts from the range on view and draws what the boxes say.
    window.spanChooser()->setCurrentIndex(window.spanChooser()->findText("All"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), 15000);
    window.spanChooser()->setCurrentIndex(window.spanChooser()->findText("From … to …"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), 15000);
    EXPECT_TRUE(window.fromEdit()->isEnabled());
    EXPECT_EQ(window.fromEdit()->dateTime().toSecsSinceEpoch(), kDayStartUnix);
    std::uint64_t beacons = 0;
    for (const archive::TrendBucket& bucket : window.chart()->Buckets()) {
        beacons += bucket.count;
    }
    EXPECT_EQ(beacons, 36u);
}

TEST_F(ArchiveWindowTest, OneBeaconIsCountedInTheSingular) {
    FillArchive(1);
    TrendsWindow& window = OpenTrends();
    DrawVoltsOverAll(window);
    TrendChart& chart = *window.chart();
    ASSERT_EQ(chart.Buckets().size(), 1u);
    EXPECT_TRUE(window.statusLabel()->text().contains(
        " UTC: 1 beacon in 1 bucket; a click on a bucket opens its beacons"))
        << window.statusLabel()->text().toStdString();
    QSignalSpy opened(&window, &TrendsWindow::bucketOpened);
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.PlaceOf(0));
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 15000);
    WaitForOpening();
    EXPECT_TRUE(window.statusLabel()->text().startsWith("1 beacon of "))
        << window.statusLabel()->text().toStdString();
}

// Hands the held beacons from slot `first` on to the live archiving, as a live input's step
// does.
void TakeLive(LiveArchiving& live, const Loading& loading, int first) {
    const std::string source = "127.0.0.1:8001";
    for (int slot = first; slot <= loading.BeaconCount(); ++slot) {
        live.Take({.record = loading.Beacons()[slot],
                   .index = static_cast<std::uint64_t>(slot),
                   .source = source,
                   .live = true});
    }
    live.BatchEnded();
}

TEST_F(ArchiveWindowTest, LiveBeaconsAreAddedOnlyWhenAsked) {
    OpenLogs({Log("four.kss", NumberedLog(1, 4))});
    LiveArchiving& live = form->archive().live();
    QSignalSpy added(&live, &LiveArchiving::added);

    TakeLive(live, loading, 3);
    EXPECT_EQ(live.Waiting(), 0u);
    EXPECT_EQ(live.Health().state, OutletState::Off);

    form->archive().SetSettings({.url = QString::fromStdString(archivePath()),
                                 .station = "DK0LIVE",
                                 .addLiveBeacons = true});
    TakeLive(live, loading, 3);
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 15000);
    EXPECT_EQ(added.at(0).at(0).toULongLong(), 2u);
    EXPECT_EQ(added.at(0).at(2).toString(), QString());
    EXPECT_EQ(archive::OpenArchive(archivePath(), archive::ArchiveAccess::Read)->BeaconCount(), 2u);
}

// A followed log that grows by more beacons at once than the window holds: every one of them
// reaches the archive, not only those still held when the step of reading ends.
TEST_F(ArchiveWindowTest, EveryBeaconAppendedToAFollowedLogReachesTheArchive) {
    const QString log = Log("pass.kss", NumberedLog(1, 1));
    OpenLogs({log});
    form->archive().SetSettings({.url = QString::fromStdString(archivePath()),
                                 .station = "DK0LIVE",
                                 .addLiveBeacons = true});
    form->live().SetFollowing(true);
    const int appended = kStoreCapacity + 300;
    const testkit::Bytes more = NumberedLog(2, appended).bytes();
    std::ofstream(PathBytes(log), std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(more.data()),
               static_cast<std::streamsize>(more.size()));
    QTRY_COMPARE_WITH_TIMEOUT(loading.BeaconsInLoading(), std::int64_t{1 + appended}, 30000);
    EXPECT_EQ(loading.BeaconCount(), kStoreCapacity);
    // Looked at while the archive is made and added to.
    const auto archived = [&]() -> std::uint64_t {
        try {
            return archive::OpenArchive(archivePath(), archive::ArchiveAccess::Read)->BeaconCount();
        } catch (const archive::ArchiveError&) {
            return 0;
        }
    };
    QTRY_COMPARE_WITH_TIMEOUT(archived(), std::uint64_t(appended), 30000);
    form->live().SetFollowing(false);
}

// The archive cannot be opened while beacons arrive (its folder is missing), then can: the
// indicator shows the failure at once and keeps it until every beacon is in the archive.
TEST_F(ArchiveWindowTest, ALiveArchiveThatFailsShowsItAndCatchesUpWhenItIsBack) {
    OpenLogs({Log("four.kss", NumberedLog(1, 4))});
    const std::filesystem::path missing = folder.path() / "not-yet";
    const std::string url = (missing / "live.sqlite").string();
    form->archive().SetSettings(
        {.url = QString::fromStdString(url), .station = "DK0LIVE", .addLiveBeacons = true});
    LiveArchiving& live = form->archive().live();
    auto* indicator = form->findChild<QLabel*>(QStringLiteral("IndicatorArchive"));
    ASSERT_NE(indicator, nullptr);

    TakeLive(live, loading, 1);
    QTRY_COMPARE_WITH_TIMEOUT(indicator->text(), QStringLiteral("Archive failing (4 waiting)"),
                              15000);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(indicator->toolTip().contains("cannot open the archive"))
        << indicator->toolTip().toStdString();
    // The message line is the loading's: an outlet's state never takes it.
    EXPECT_FALSE(form->findChild<QLineEdit*>(QStringLiteral("Text4"))->text().contains("archive"));

    std::filesystem::create_directory(missing);
    QTRY_COMPARE_WITH_TIMEOUT(indicator->text(), QStringLiteral("Archive"), 15000);
    EXPECT_TRUE(indicator->toolTip().startsWith("archive: 4 added"))
        << indicator->toolTip().toStdString();
    EXPECT_EQ(archive::OpenArchive(url, archive::ArchiveAccess::Read)->BeaconCount(), 4u);

    // A click opens the station panel, which tells the failure with its time.
    QTest::mouseClick(indicator, Qt::LeftButton);
    auto* panel = form->findChild<StationPanel*>(QStringLiteral("StationPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->Text().contains("UTC  cannot open the archive"))
        << panel->Text().toStdString();
    EXPECT_TRUE(panel->Text().contains("working again")) << panel->Text().toStdString();
}

}  // namespace
}  // namespace hk::uitest
