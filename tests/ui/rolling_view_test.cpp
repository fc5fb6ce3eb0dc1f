#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QValueAxis>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "channel_chart.h"
#include "chart_mouse.h"
#include "kiss_reader.h"
#include "kiss_test_server.h"
#include "limits_file.h"
#include "live_input.h"
#include "log_opening.h"
#include "qt_texts.h"
#include "saving_commands.h"
#include "sort_value_proxy.h"
#include "start_up.h"
#include "statistics_model.h"
#include "statistics_window.h"
#include "stream_reading.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using namespace std::chrono;
using testkit::Bytes;

constexpr int kRxCount = 3;

const sys_days kDay = 2026y / March / 2;

// Beacons first..last as a server sends them, without stamps: dated on arrival.
Bytes ArrivingBeacons(int first, int last) {
    testkit::LogBuilder log;
    for (int n = first; n <= last; ++n) {
        log.Beacon(NumberedBeacon(n));
    }
    return log.bytes();
}

// The RXCount of every beacon in a recorded log, as opening it reads them.
std::vector<int> CountersIn(const std::string& path) {
    Loading reread;
    std::vector<int> counters;
    ReadObserver observer;
    observer.onBeacon = [&](const BeaconRecord& record) {
        counters.push_back(static_cast<int>(record.Values[kRxCount]));
    };
    EXPECT_TRUE(ReadKissLog(reread, path, observer).ok()) << path;
    return counters;
}

std::vector<int> Numbers(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

constexpr int kCdhVolts = 4;

// Beacons first..last from both spacecraft and now and then another sender, their CDH 1.5V
// wandering across its yellow and red bounds, every so often a decade beyond the rest.
Bytes MixedBeacons(int first, int last) {
    testkit::LogBuilder log;
    for (int n = first; n <= last; ++n) {
        const char* source = n % 23 == 0 ? "QX0ZZZ" : n % 5 == 0 ? "QX0VLM" : "QX0PRV";
        const double volts = n % 211 == 0 ? 30.0 : 0.02 + 0.01 * std::sin(n / 7.0);
        testkit::BeaconBuilder beacon(source);
        beacon.ChannelRaw(kCdhVolts, testkit::RawForValue(kCdhVolts, volts));
        log.Beacon(beacon);
    }
    return log.bytes();
}

// Everything the chart draws of its rows, to compare one plot with another.
struct ChartData {
    std::vector<std::pair<QString, QList<qreal>>> bars;
    std::vector<QList<QPointF>> points;
    std::vector<int> passStarts;
    qreal low = 0;
    qreal high = 0;
    std::vector<std::pair<int, QString>> labels;

    bool operator==(const ChartData&) const = default;
};

ChartData DataOf(const ChannelChart& chart) {
    ChartData data;
    for (const QBarSet* set : chart.Bars()->barSets()) {
        QList<qreal> values;
        for (int i = 0; i < set->count(); ++i) {
            values.append(set->at(i));
        }
        data.bars.emplace_back(set->label(), values);
    }
    for (int group = 0; group < kSenderGroups; ++group) {
        data.points.push_back(chart.LineOf(group)->points());
    }
    data.points.push_back(chart.BeyondBound(0)->points());
    data.points.push_back(chart.BeyondBound(1)->points());
    data.points.push_back(chart.Clipped()->points());
    data.passStarts = chart.PassStarts();
    data.low = chart.ValueAxis()->min();
    data.high = chart.ValueAxis()->max();
    for (const ChannelChart::AxisLabel& label : chart.AxisLabels()) {
        data.labels.emplace_back(label.row, label.text);
    }
    return data;
}

std::ostream& operator<<(std::ostream& out, const ChartData& data) {
    for (const auto& [name, values] : data.bars) {
        out << name.toStdString() << ": " << values.size() << " bars; ";
    }
    for (const QList<QPointF>& points : data.points) {
        out << points.size() << " points; ";
    }
    return out << data.passStarts.size() << " passes, axis " << data.low << ".." << data.high
               << ", " << data.labels.size() << " labels";
}

// The window connected to a server on this machine, its clock the test's.
class RollingViewTest : public WindowTest {
  protected:
    RollingViewTest() {
        QSettings(QStringLiteral("hkdecoder"), QStringLiteral("hkdecoder")).clear();
        form->live().SetTiming(
            {.connection = {.retryAfter = 100ms, .connectTimeout = 5s}, .followPoll = 50ms});
        form->live().SetClock([this] { return now; });
    }
    ~RollingViewTest() override { form->live().Disconnect(); }

    bool Connected() {
        form->live().Connect({.host = "127.0.0.1", .port = server.Port()}, RecordFolder());
        return WaitUntil([&] { return form->live().Active(); }) && server.WaitForClient(++clients);
    }
    // Sends the beacons and waits until the loading has had this many in all.
    bool Play(int first, int last) {
        server.Send(ArrivingBeacons(first, last));
        return WaitUntil([&] { return loading.BeaconsInLoading() == last; });
    }

    QString RecordFolder() const { return folder.PathOf("records"); }
    std::string DayLog(const char* day) const {
        return PathBytes(RecordFolder()) + "/" + day + ".kss";
    }
    int OnView() const { return ValueText(kRxCount).toInt(); }
    void PressKey(Qt::Key key) { QTest::keyClick(form->ui().HScroll1, key); }

    system_clock::time_point now = kDay + 12h;
    KissTestServer server;
    int clients = 0;
};

TEST_F(RollingViewTest, TheViewHoldsTheNewestBeaconsOfTheDayAndTheRecordingKeepsThemAll) {
    std::filesystem::create_directories(PathBytes(RecordFolder()));
    folder.Write("records/2026-03-02.kss", NumberedLog(1, 119).bytes());
    ASSERT_TRUE(Connected());
    EXPECT_EQ(Position(), "#119 / 119");
    form->MnuStatistics->trigger();

    ASSERT_TRUE(Play(120, 3141));
    EXPECT_EQ(Position(), "#3141 / 3141, 1000 held");
    EXPECT_EQ(OnView(), 3141);
    EXPECT_EQ(loading.Beacons()[1].Values[kRxCount], 2142);
    EXPECT_EQ(form->ui().HScroll1->maximum(), 1000);
    EXPECT_TRUE(Status().contains("3141 beacons, 1000 held (#2142–#3141)"))
        << Status().toStdString();
    // The chart and the statistics (of Perivane, who sent them all) are of the beacons held.
    EXPECT_EQ(form->chart().Rows(), 1000);
    const ChannelStatistic& counts = form->statistics().statistics(0).Channel(kRxCount);
    EXPECT_EQ(counts.Count(), 1000u);
    EXPECT_EQ(counts.Min(), 2142);
    EXPECT_EQ(counts.Max(), 3141);
    EXPECT_EQ(form->chartMouse().RowText(0).section('\n', 0, 0), "#2142");

    // A view the user moved stays on its beacon while older ones give way.
    PressKey(Qt::Key_Left);
    PressKey(Qt::Key_Left);
    EXPECT_EQ(Position(), "#3139 / 3141, 1000 held");
    ASSERT_TRUE(Play(3142, 3146));
    EXPECT_EQ(Position(), "#3139 / 3146, 1000 held");
    EXPECT_EQ(OnView(), 3139);
    // On the oldest, the view goes to the oldest held once its beacon gave way.
    PressKey(Qt::Key_Home);
    EXPECT_EQ(Position(), "#2147 / 3146, 1000 held");
    ASSERT_TRUE(Play(3147, 3149));
    EXPECT_EQ(Position(), "#2150 / 3149, 1000 held");
    EXPECT_EQ(OnView(), 2150);
    PressKey(Qt::Key_End);
    EXPECT_EQ(Position(), "#3149 / 3149, 1000 held");

    form->live().Disconnect();
    EXPECT_EQ(CountersIn(DayLog("2026-03-02")), Numbers(1, 3149));

    // Connecting again the same day shows its newest, and what comes next.
    ASSERT_TRUE(Connected());
    EXPECT_EQ(Position(), "#3149 / 3149, 1000 held");
    EXPECT_EQ(OnView(), 3149);
    ASSERT_TRUE(Play(3150, 3150));
    EXPECT_EQ(Position(), "#3150 / 3150, 1000 held");
    EXPECT_EQ(OnView(), 3150);
    form->live().Disconnect();

    // Opened from the menu, the store keeps the first beacons and counts the rest.
    OpenLogs({QString::fromStdString(DayLog("2026-03-02"))});
    EXPECT_EQ(loading.Beacons()[1].Values[kRxCount], 1);
    EXPECT_EQ(loading.BeaconsNotStored(), 2150);
    EXPECT_EQ(Position(), "#1000 / 1000");
    EXPECT_TRUE(Status().contains("2150 beacons not stored")) << Status().toStdString();
}

// The statistics window names the beacon that first showed a minimum or maximum by the number the
// position text gives it, not by the slot it holds in the store.
TEST_F(RollingViewTest, TheStatisticsNameTheirBeaconsByTheNumbersThePositionTextShows) {
    ASSERT_TRUE(Connected());
    form->MnuStatistics->trigger();
    StatisticsWindow* window = form->statisticsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(Play(1, 1500));
    ASSERT_EQ(Position(), "#1500 / 1500, 1000 held");
    // RXCount is the beacon's number: the least held is the oldest held, in slot 1.
    const StatisticsModel& model = window->model();
    const auto cell = [&](int column, int role = Qt::DisplayRole) {
        return model.index(kRxCount, column).data(role);
    };
    EXPECT_EQ(cell(StatisticsModel::kMinColumn).toString(), "501");
    EXPECT_EQ(cell(StatisticsModel::kMinBeaconColumn).toString(), "#501");
    EXPECT_EQ(cell(StatisticsModel::kMinBeaconColumn, kSortRole).toDouble(), 501);
    EXPECT_EQ(cell(StatisticsModel::kMaxColumn).toString(), "1500");
    EXPECT_EQ(cell(StatisticsModel::kMaxBeaconColumn).toString(), "#1500");
    EXPECT_FALSE(cell(StatisticsModel::kMinBeaconColumn, Qt::ToolTipRole).isValid());

    // Enter on the minimum's beacon shows that beacon, which the position text names alike.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTableView* table = window->table();
    ASSERT_EQ(table->model()->index(kRxCount, StatisticsModel::kChannelColumn).data().toString(),
              "3");
    table->setCurrentIndex(table->model()->index(kRxCount, StatisticsModel::kMinBeaconColumn));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(Position(), "#501 / 1500, 1000 held");
    EXPECT_EQ(OnView(), 501);
    EXPECT_EQ(form->SelectedChannel(), kRxCount);

    // The table reads the store whenever it is shown: beacons joining before the statistics
    // catch up (here behind the window's back) leave a minimum whose beacon gave way. It is
    // named, told as no longer held, and asks for no beacon; the maximum's is still held.
    form->live().Disconnect();
    loading.SetStoreRule(StoreRule::Newest);
    {
        StreamReading more(loading, loading.AddLog("more"));
        more.Feed(NumberedLog(1501, 10).bytes(), {});
        more.Finish({});
    }
    ASSERT_EQ(loading.BeaconNumber(1), 511);
    EXPECT_EQ(cell(StatisticsModel::kMinBeaconColumn).toString(), "#501, not held");
    EXPECT_EQ(cell(StatisticsModel::kMinBeaconColumn, kSortRole).toDouble(), 501);
    EXPECT_EQ(cell(StatisticsModel::kMinBeaconColumn, Qt::ToolTipRole).toString(),
              "No longer held: newer beacons took its place");
    EXPECT_FALSE(model.BeaconNamedBy(model.index(kRxCount, StatisticsModel::kMinBeaconColumn)));
    EXPECT_FALSE(model.BeaconNamedBy(model.index(kRxCount, StatisticsModel::kMinColumn)));
    EXPECT_EQ(cell(StatisticsModel::kMaxBeaconColumn).toString(), "#1500");
    EXPECT_EQ(model.BeaconNamedBy(model.index(kRxCount, StatisticsModel::kMaxBeaconColumn)),
              loading.Beacons().SlotOf(1500));
    // Counted again, the statistics are of the beacons held.
    const Limits limits = form->statistics().limits();
    form->SetLimits(limits);
    EXPECT_EQ(cell(StatisticsModel::kMinBeaconColumn).toString(), "#511");
    EXPECT_EQ(cell(StatisticsModel::kMaxBeaconColumn).toString(), "#1510");

    // Opened from the menu, the recording's first beacons are held: numbers and slots agree.
    OpenLogs({QString::fromStdString(DayLog("2026-03-02"))});
    EXPECT_EQ(loading.BeaconsNotStored(), 500);
    EXPECT_FALSE(loading.HoldsOtherThanTheFirst());
    EXPECT_EQ(cell(StatisticsModel::kMinBeaconColumn).toString(), "#1");
    EXPECT_EQ(cell(StatisticsModel::kMaxBeaconColumn).toString(), "#1000");
}

TEST_F(RollingViewTest, AFollowedLogShowsItsNewestBeaconsAsItGrows) {
    const QString log = folder.Write("pass.kss", NumberedLog(1, 1000).bytes());
    OpenLogs({log});
    PressKey(Qt::Key_End);
    form->live().SetFollowing(true);
    const Bytes more = NumberedLog(1001, 5).bytes();
    std::ofstream(PathBytes(log), std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(more.data()),
               static_cast<std::streamsize>(more.size()));
    ASSERT_TRUE(WaitUntil([&] { return loading.BeaconsInLoading() == 1005; }));
    EXPECT_EQ(Position(), "#1005 / 1005, 1000 held");
    EXPECT_EQ(loading.Beacons()[1].Values[kRxCount], 6);
    form->live().SetFollowing(false);
}

TEST_F(RollingViewTest, MidnightGoesOnIntoTheNewDaysLogAndAClockSetBackIsTold) {
    now = kDay + 23h + 59min + 58s;
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(Play(1, 3));
    now = kDay + 24h + 1s;
    ASSERT_TRUE(Play(4, 6));
    // No jump: every beacon stays on view, the newest first.
    EXPECT_EQ(Position(), "#6 / 6");
    EXPECT_EQ(form->ui().Label5->text(), "2026-03-03 00:00:01");
    EXPECT_EQ(loading.Beacons()[3].RxText.substr(0, 19), "2026-03-02 23:59:58");
    EXPECT_TRUE(Status().contains("recording to 2026-03-03.kss")) << Status().toStdString();
    EXPECT_EQ(CountersIn(DayLog("2026-03-02")), Numbers(1, 3));
    EXPECT_EQ(CountersIn(DayLog("2026-03-03")), Numbers(4, 6));

    // Outputs of a loading over two days are named after the newest day's log.
    form->saving().SetImageFolder(PathBytes(folder.PathOf("pictures")) + "/");
    std::filesystem::create_directories(PathBytes(folder.PathOf("pictures")));
    form->ui().WriteTLMFile->trigger();
    std::ifstream report(PathBytes(RecordFolder()) + "/2026-03-03.tlm");
    ASSERT_TRUE(report.good());
    const std::string text((std::istreambuf_iterator<char>(report)), {});
    EXPECT_NE(text.find("2026-03-02 23:59:58"), std::string::npos);
    QTest::mouseClick(form->ui().Command1, Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(PathBytes(folder.PathOf("pictures/2026-03-03.png"))));

    // A clock set back over midnight: told, and its frames go where it dates them.
    now = kDay + 23h + 59min + 59s;
    ASSERT_TRUE(Play(7, 7));
    EXPECT_TRUE(Status().contains("the clock went back")) << Status().toStdString();
    EXPECT_EQ(Position(), "#7 / 7");
    now = kDay + 24h + 5s;
    ASSERT_TRUE(Play(8, 8));
    EXPECT_FALSE(Status().contains("the clock went back")) << Status().toStdString();
    form->live().Disconnect();
    EXPECT_EQ(CountersIn(DayLog("2026-03-02")), (std::vector<int>{1, 2, 3, 7}));
    EXPECT_EQ(CountersIn(DayLog("2026-03-03")), (std::vector<int>{4, 5, 6, 8}));
    EXPECT_EQ(loading.BeaconCount(), 8);
}

TEST_F(RollingViewTest, ADayLogThatCannotBeWrittenAtMidnightIsToldAndNothingReceivedIsLost) {
    // A folder where the new day's log would go: no one can write it, root included.
    std::filesystem::create_directories(DayLog("2026-03-03"));
    now = kDay + 23h + 59min + 59s;
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(Play(1, 2));
    now = kDay + 24h;
    ASSERT_TRUE(Play(3, 4));
    EXPECT_TRUE(Status().contains("NOT RECORDED: could not write")) << Status().toStdString();
    EXPECT_TRUE(Status().contains("2026-03-03.kss: Is a directory")) << Status().toStdString();
    EXPECT_EQ(Position(), "#4 / 4");
    EXPECT_EQ(OnView(), 4);
    form->live().Disconnect();
    EXPECT_EQ(CountersIn(DayLog("2026-03-02")), Numbers(1, 2));
    EXPECT_EQ(loading.BeaconCount(), 4);
}

TEST_F(RollingViewTest, StartedConnectedFromTheCommandLine) {
    ConnectAtStart(*form, {.host = "127.0.0.1", .port = server.Port()}, RecordFolder());
    ASSERT_TRUE(server.WaitForClient());
    ASSERT_TRUE(WaitUntil([&] { return Status().startsWith("Connected to 127.0.0.1:"); }));
    ASSERT_TRUE(Play(1, 2));
    form->live().Disconnect();
    EXPECT_EQ(CountersIn(DayLog("2026-03-02")), Numbers(1, 2));

    // A record folder that cannot be made is told; nothing connects.
    const QString notAFolder = folder.Write("plain-file", {1});
    ConnectAtStart(*form, {.host = "127.0.0.1", .port = server.Port()}, notAFolder);
    EXPECT_FALSE(form->live().Active());
    EXPECT_TRUE(Status().startsWith("Not connected: cannot record")) << Status().toStdString();
    EXPECT_EQ(server.Clients(), 1);
}

TEST_F(RollingViewTest, TheChartOfBeaconsJoiningAFullStoreIsThatOfTheBeaconsHeld) {
    std::filesystem::create_directories(PathBytes(RecordFolder()));
    form->SetLimits(ParseLimits("CDH 1.5V = , , 0.015, 0.025\n").limits);
    ASSERT_TRUE(Connected());
    form->SelectChannel(kCdhVolts);
    int last = 0;
    for (const bool bar : {true, false}) {
        form->ui().Check1->setChecked(bar);
        // Beacons one at a time and in bursts, now and then after a pause long enough to begin
        // a new pass, until the oldest of more than a store have given way.
        const int until = last + kStoreCapacity * 3 / 2;
        for (int burst = 0; last < until; ++burst) {
            const int size = std::array{1, 2, 37, 1, 5, 120, 1, 260}[burst % 8];
            const int to = std::min(last + size, until);
            now += burst % 7 == 6 ? 1h : 1s;
            server.Send(MixedBeacons(last + 1, to));
            ASSERT_TRUE(WaitUntil([&] { return loading.BeaconsInLoading() == to; }))
                << "burst " << burst;
            last = to;
        }
        ASSERT_EQ(loading.BeaconCount(), kStoreCapacity);
        ASSERT_EQ(form->SelectedChannel(), kCdhVolts);
        const ChartData joined = DataOf(form->chart());
        form->PlotChannel(kCdhVolts);
        const ChartData replotted = DataOf(form->chart());
        EXPECT_EQ(joined, replotted) << (bar ? "bars" : "line");
        EXPECT_EQ(form->chart().Rows(), kStoreCapacity);
    }
}

}  // namespace
}  // namespace hk::uitest
