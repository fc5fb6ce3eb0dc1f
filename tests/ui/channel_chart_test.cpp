#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QLineSeries>
#include <QValueAxis>

#include "channel_chart.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using ChartTest = WindowTest;

QList<int> LabelledRows(ChannelChart& chart) {
    QList<int> rows;
    for (const ChannelChart::AxisLabel& label : chart.AxisLabels()) {
        rows.append(label.row);
    }
    return rows;
}

QList<int> EveryRow(int rows, int step) {
    QList<int> result;
    for (int row = 0; row < rows; row += step) {
        result.append(row);
    }
    return result;
}

TEST_F(ChartTest, OneBarPerBeaconInStoreOrderWithTheTimeOfDayBelow) {
    OpenLogs({Log("pass.kss", NumberedLog(20, 7))});
    ClickOption(4);
    QBarSet* bars = form->chart().Bars()->barSets().at(0);
    ASSERT_EQ(bars->count(), 7);
    const QList<ChannelChart::AxisLabel> labels = form->chart().AxisLabels();
    ASSERT_EQ(labels.size(), 7);
    for (int row = 0; row < 7; ++row) {
        EXPECT_DOUBLE_EQ(bars->at(row), loading.Beacons()[row + 1].Values[4]);
        EXPECT_EQ(labels[row].row, row);
        EXPECT_EQ(labels[row].text, QString::fromStdString(StampOf(20 + row).substr(11)));
    }
    EXPECT_LE(form->chart().ValueAxis()->min(), 0.0);
    EXPECT_GE(form->chart().ValueAxis()->max(), loading.Beacons()[7].Values[4]);
}

TEST_F(ChartTest, AboveFortyRowsALabelAndATickEveryRoundedFortiethRow) {
    struct Case {
        int beacons;
        int step;  // 1 for the chart's own spacing at 40 rows and fewer
    };
    const Case cases[] = {
        {.beacons = 40, .step = 1},  {.beacons = 41, .step = 1},  {.beacons = 60, .step = 2},
        {.beacons = 100, .step = 2}, {.beacons = 140, .step = 4}, {.beacons = 1000, .step = 25},
    };
    for (const Case& c : cases) {
        OpenLogs({Log("pass" + std::to_string(c.beacons) + ".kss", NumberedLog(0, c.beacons))});
        ASSERT_EQ(loading.BeaconCount(), c.beacons);
        EXPECT_EQ(form->chart().Bars()->barSets().at(0)->count(), c.beacons);
        EXPECT_EQ(LabelledRows(form->chart()), EveryRow(c.beacons, c.step)) << c.beacons;
    }
}

TEST_F(ChartTest, BeaconsWithEqualOrEmptyLabelsKeepTheirOwnPoints) {
    testkit::LogBuilder log;
    log.Beacon(NumberedBeacon(1));
    log.Beacon(NumberedBeacon(2));
    log.TimeStamp("2017-07-28 09:15:00");
    log.Beacon(NumberedBeacon(3));
    log.Beacon(NumberedBeacon(4));
    log.Beacon(NumberedBeacon(5));
    OpenLogs({Log("pass.kss", log)});

    QBarSet* bars = form->chart().Bars()->barSets().at(0);
    ASSERT_EQ(bars->count(), 5);
    const QList<ChannelChart::AxisLabel> labels = form->chart().AxisLabels();
    ASSERT_EQ(labels.size(), 5);
    const char* texts[] = {"", "", "09:15:00", "09:15:00", "09:15:00"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_DOUBLE_EQ(bars->at(row), row + 1);
        EXPECT_EQ(labels[row].row, row);
        EXPECT_EQ(labels[row].text, texts[row]) << row;
    }

    ClickCheck1();
    const QList<QPointF> points = form->chart().Line()->points();
    ASSERT_EQ(points.size(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(points[row], QPointF(row, row + 1));
    }
}

TEST_F(ChartTest, NoBeaconGivesZeroRows) {
    OpenLogs({Log("pass.kss", NumberedLog(1, 5))});
    testkit::LogBuilder empty;
    OpenLogs({Log("empty.kss", empty)});
    EXPECT_EQ(form->chart().Bars()->barSets().at(0)->count(), 0);
    EXPECT_TRUE(form->chart().AxisLabels().isEmpty());
    ClickCheck1();
    EXPECT_TRUE(form->chart().Line()->points().isEmpty());
}

TEST_F(ChartTest, ASwitchKeepsTheAxisAndReplacesTheData) {
    OpenLogs({Log("pass.kss", NumberedLog(1, 100))});
    const QList<ChannelChart::AxisLabel> before = form->chart().AxisLabels();
    ClickCheck1();
    for (int channel : {4, 3, 4}) {
        ClickOption(channel);
        const QList<QPointF> points = form->chart().Line()->points();
        ASSERT_EQ(points.size(), 100);
        EXPECT_DOUBLE_EQ(points[99].y(), loading.Beacons()[100].Values[channel]);
        EXPECT_TRUE(form->chart().Bars()->barSets().at(0)->count() == 0);
    }
    const QList<ChannelChart::AxisLabel> after = form->chart().AxisLabels();
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].row, before[i].row);
        EXPECT_EQ(after[i].text, before[i].text);
    }
}

}  // namespace
}  // namespace hk::uitest
