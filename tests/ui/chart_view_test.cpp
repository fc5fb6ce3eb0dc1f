#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QTest>
#include <QValueAxis>
#include <QXYSeries>

#include "channel_chart.h"
#include "limits_file.h"
#include "ui_colours.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

constexpr int kRxCount = 3;
constexpr int kCdh15V = 4;

class ChartViewTest : public WindowTest {
  protected:
    ChannelChart& chart() { return form->chart(); }

    void ClickOthers() {
        QCheckBox* box = form->ui().CheckOthers;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
    }

    // Perivane, Velmorra and another sender by turns, a minute apart.
    QString MixedLog(int beacons) {
        testkit::LogBuilder log;
        const char* senders[] = {"QX0PRV", "QX0VLM", "DL1XYZ"};
        for (int number = 0; number < beacons; ++number) {
            log.TimeStamp(StampOf(number * 60))
                .Beacon(NumberedBeacon(number % 3 == 2 ? 50000 + number : 100 + number,
                                       senders[number % 3]));
        }
        return Log("mixed.kss", log);
    }

    QStringList LegendNames() {
        QStringList names;
        for (QLegendMarker* marker : chart().MSChart1->chart()->legend()->markers()) {
            if (marker->isVisible()) {
                names.append(marker->label());
            }
        }
        return names;
    }
};

QList<qreal> Xs(const QList<QPointF>& points) {
    QList<qreal> xs;
    for (const QPointF& point : points) {
        xs.append(point.x());
    }
    return xs;
}

TEST_F(ChartViewTest, EachSpacecraftIsItsOwnSeriesAndOtherSendersStayOffTheScaleUnlessShown) {
    OpenLogs({MixedLog(9)});
    ClickOption(kRxCount);
    ClickCheck1();  // the line
    EXPECT_EQ(Xs(chart().LineOf(0)->points()), (QList<qreal>{0, 3, 6}));
    EXPECT_EQ(Xs(chart().LineOf(1)->points()), (QList<qreal>{1, 4, 7}));
    EXPECT_TRUE(chart().LineOf(kOtherSenders)->points().isEmpty());
    EXPECT_NE(chart().LineOf(0)->color(), chart().LineOf(1)->color());
    EXPECT_EQ(LegendNames(), (QStringList{"Perivane", "Velmorra"}));
    // The other sender's counters near 50000 do not set the scale of ours near 100.
    EXPECT_LT(chart().ValueAxis()->max(), 1000);

    ClickOthers();
    EXPECT_EQ(Xs(chart().LineOf(kOtherSenders)->points()), (QList<qreal>{2, 5, 8}));
    EXPECT_EQ(chart().LineOf(kOtherSenders)->color(), kOtherSendersColour);
    EXPECT_EQ(LegendNames(), (QStringList{"Perivane", "Velmorra", "other senders"}));

    // Bars: each row's value in its sender's set, zero in the others.
    ClickCheck1();
    ASSERT_EQ(chart().Bars()->barSets().size(), 3);
    for (int row = 0; row < 9; ++row) {
        for (int set = 0; set < 3; ++set) {
            const double expected =
                set == row % 3 ? loading.Beacons()[row + 1].Values[kRxCount] : 0;
            EXPECT_EQ(chart().BarSet(set)->at(row), expected) << "row " << row << ", set " << set;
        }
    }
}

TEST_F(ChartViewTest, AMarkFollowsTheBeaconOnViewAndDatesAndPassesShowOnTheAxis) {
    testkit::LogBuilder log;
    // Two passes on one day and a third the next day.
    const char* stamps[] = {"2026-03-02 23:06:40", "2026-03-02 23:07:10", "2026-03-02 23:59:30",
                            "2026-03-03 00:00:10", "2026-03-03 09:15:00", "2026-03-03 09:15:30"};
    for (int i = 0; i < 6; ++i) {
        log.TimeStamp(stamps[i]).Beacon(NumberedBeacon(i));
    }
    OpenLogs({Log("days.kss", log)});
    EXPECT_EQ(chart().MarkedRow(), 0);
    QTest::keyClick(form.get(), Qt::Key_End);
    EXPECT_EQ(chart().MarkedRow(), 5);
    QTest::keyClick(form.get(), Qt::Key_Left);
    EXPECT_EQ(chart().MarkedRow(), 4);
    form->ui().HScroll1->setValue(2);
    EXPECT_EQ(chart().MarkedRow(), 1);

    EXPECT_EQ(chart().PassStarts(), (std::vector<int>{2, 4}));
    QStringList labels;
    for (const ChannelChart::AxisLabel& label : chart().AxisLabels()) {
        labels.append(label.text);
    }
    EXPECT_EQ(labels, (QStringList{"23:06:40", "23:07:10", "23:59:30", "2026-03-03", "09:15:00",
                                   "09:15:30"}));
}

TEST_F(ChartViewTest, ValuesBeyondABoundTakeItsColourAndAnOutlierLeavesTheBoundsTheirRoom) {
    testkit::LogBuilder log;
    // CDH 1.5V: 1.00 to 1.05 V, one beyond yellow, one beyond red, and one of 400 V.
    const int numbers[] = {100, 101, 102, 103, 104, 105, 110, 120, 40000};
    for (int i = 0; i < 9; ++i) {
        log.TimeStamp(StampOf(i)).Beacon(NumberedBeacon(numbers[i]));
    }
    OpenLogs({Log("bounds.kss", log)});
    form->SetLimits(ParseLimits("CDH 1.5V = 0.9, 0.95, 1.08, 1.15\n").limits);
    ClickOption(kCdh15V);
    ClickCheck1();  // the line
    EXPECT_EQ(Xs(chart().BeyondBound(0)->points()), (QList<qreal>{6}));
    EXPECT_EQ(Xs(chart().BeyondBound(1)->points()), (QList<qreal>{7, 8}));
    EXPECT_EQ(chart().BeyondBound(0)->color(), kYellowLimitText);
    EXPECT_EQ(chart().BeyondBound(1)->color(), kRedLimitText);
    // The 400 V outlier is drawn clipped at the top, where the axis ends near the bounds.
    EXPECT_EQ(Xs(chart().Clipped()->points()), (QList<qreal>{8}));
    EXPECT_LT(chart().ValueAxis()->max(), 2);
    EXPECT_LE(chart().ValueAxis()->min(), 0.9);

    ClickCheck1();  // bars: the bars beyond a bound are in its colour's set
    // Perivane's and the two bound colours' sets; Velmorra's has no bar here.
    EXPECT_EQ(chart().Bars()->barSets(),
              (QList<QBarSet*>{chart().BarSet(0), chart().BarSet(3), chart().BarSet(4)}));
    EXPECT_EQ(chart().BarSet(3)->color(), kYellowLimitText);
    EXPECT_EQ(chart().BarSet(4)->color(), kRedLimitText);
    EXPECT_EQ(chart().BarSet(3)->at(6), loading.Beacons()[7].Values[kCdh15V]);
    EXPECT_EQ(chart().BarSet(0)->at(6), 0);
    EXPECT_EQ(chart().BarSet(4)->at(7), loading.Beacons()[8].Values[kCdh15V]);
}

// Whatever empties the chart, it draws no line, mark or bound of the plot before: only what
// holds values of the plot now has points.
TEST_F(ChartViewTest, AnEmptiedChartDrawsNoStrayLine) {
    form->SetLimits(ParseLimits("RXCount = 50, 60, 200, 300\n").limits);
    testkit::LogBuilder others;
    // Another sender's beacons in two passes: the chart leaves them out.
    for (const char* stamp :
         {"2026-03-02 10:00:00", "2026-03-02 10:00:30", "2026-03-02 14:00:00"}) {
        others.TimeStamp(stamp).Beacon(NumberedBeacon(100, "DL1XYZ"));
    }
    const QString otherSenders = Log("others.kss", others);
    const QString none = Log("none.kss", testkit::LogBuilder());
    struct Case {
        const char* what;
        QString log;
        bool bars;
    };
    const Case cases[] = {
        {"no beacon, bars", none, true},
        {"no beacon, line", none, false},
        {"only other senders, bars", otherSenders, true},
        {"only other senders, line", otherSenders, false},
    };
    for (const Case& c : cases) {
        OpenLogs({MixedLog(9)});
        if (form->ui().Check1->isChecked() != c.bars) {
            ClickCheck1();
        }
        QTest::keyClick(form.get(), Qt::Key_End);
        OpenLogs({c.log});
        ASSERT_EQ(form->SelectedChannel(), kRxCount) << c.what;
        // A series emptied but left visible may still draw its last line.
        for (QAbstractSeries* series : chart().MSChart1->chart()->series()) {
            if (const auto* xy = qobject_cast<QXYSeries*>(series)) {
                EXPECT_FALSE(xy->isVisible()) << c.what << ": " << xy->name().toStdString()
                                              << " with " << xy->count() << " points";
            }
        }
        for (QBarSet* set : chart().Bars()->barSets()) {
            for (int row = 0; row < set->count(); ++row) {
                EXPECT_EQ(set->at(row), 0) << c.what << ": " << set->label().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace hk::uitest
