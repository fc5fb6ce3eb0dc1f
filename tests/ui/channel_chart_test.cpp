/*
 * Drives ChannelChart through the WindowTest fixture: each test opens generated logs, sets bar or
 * line mode with Check1 or picks a channel with ClickOption, then reads back the chart's series,
 * axis labels, or the texts and pixels it actually draws. The helpers at the top turn the chart
 * into plain lists that the tests compare: labelled rows, expected label rows, drawn texts with
 * their places in view coordinates, and value-axis labels ordered bottom to top. Any check on
 * drawn output has to let posted layout events and deferred deletes run first, and DrawnTexts does
 * that before it reads the scene. The tests cover outlier clipping, colours, label formats, label
 * spacing above forty rows, empty logs, and keeping the time axis when the channel changes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QImage>
#include <QLineSeries>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>

#include "channel_chart.h"
#include "sender_look.h"
#include "ui_colours.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using ChartTest = WindowTest;

// Keeps only each label's row, so a test can compare label spacing without the texts.
QList<int> LabelledRows(ChannelChart& chart) {
    QList<int> rows;
    for (const ChannelChart::AxisLabel& label : chart.AxisLabels()) {
        rows.append(label.row);
    }
    return rows;
}

// Builds the expected labelled rows 0, step, 2*step, … below rows; for example, EveryRow(100, 2)
// gives the fifty rows 0 to 98, and EveryRow(0, n) gives an empty list.
QList<int> EveryRow(int rows, int step) {
    QList<int> result;
    for (int row = 0; row < rows; row += step) {
        result.append(row);
    }
    return result;
}

// The chart's texts as drawn, with their places in the chart view.
struct DrawnText {
    // The item's plain text as shown.
    QString text;
    // The item's scene bounding rectangle mapped into chart view pixels.
    QRectF place;
};

// Returns every visible, non-empty text item in the chart view's scene, but only after the pending
// events and deletes have run, so that labels already let go are not counted.
QList<DrawnText> DrawnTexts(ChannelChart& chart) {
    // Layout happens on posted events, and what the chart let go of goes at the event loop's
    // next turn.
    QApplication::processEvents();
    // A second pass runs events that were posted while the first pass was running.
    QApplication::processEvents();
    // Deletes objects queued with deleteLater now instead of at a later loop turn, so their text
    // items leave the scene before it is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<DrawnText> texts;
    for (QGraphicsItem* item : chart.MSChart1->scene()->items()) {
        auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
        // Hidden items and empty texts are skipped, so text items that are kept but unused do not
        // count as drawn.
        if (text != nullptr && text->isVisible() && !text->toPlainText().isEmpty()) {
            // mapFromScene of a rectangle gives a polygon; boundingRect turns it back into a
            // rectangle in view pixels.
            texts.append({text->toPlainText(),
                          chart.MSChart1->mapFromScene(text->sceneBoundingRect()).boundingRect()});
        }
    }
    return texts;
}

// The value axis labels from bottom to top: the texts left of the plot area.
QStringList ValueLabels(ChannelChart& chart) {
    QList<DrawnText> texts = DrawnTexts(chart);
    const qreal plotLeft = chart.MSChart1->chart()->plotArea().left();
    // Keeps only texts whose right edge lies at or left of the plot area's left edge.
    texts.removeIf([&](const DrawnText& t) { return t.place.right() > plotLeft; });
    // A larger y is lower on screen, so sorting by descending y puts the lowest label first.
    std::sort(texts.begin(), texts.end(), [](const DrawnText& a, const DrawnText& b) {
        return a.place.center().y() > b.place.center().y();
    });
    QStringList labels;
    for (const DrawnText& t : texts) {
        labels.append(t.text);
    }
    return labels;
}

// A log of 1000 beacons whose channel 3 is zero but at the given rows.
testkit::LogBuilder ZeroLogWithOutliers(const QList<int>& rows, int value) {
    testkit::LogBuilder log;
    // The row number also chooses the beacon's time stamp through StampOf.
    for (int row = 0; row < 1000; ++row) {
        testkit::BeaconBuilder beacon;
        // Channel 3 is set to value at the listed rows and to 0 everywhere else; a row listed
        // twice has no further effect.
        beacon.ChannelRaw(3, rows.contains(row) ? value : 0);
        log.TimeStamp(StampOf(row)).Beacon(beacon);
    }
    return log;
}

// Sums the absolute red, green and blue differences from SenderColour(0); a pixel counts as the
// series colour when the sum is below 60, so blended pixels near the colour still count.
bool NearSeriesColour(QRgb pixel) {
    return std::abs(qRed(pixel) - SenderColour(0).red()) +
               std::abs(qGreen(pixel) - SenderColour(0).green()) +
               std::abs(qBlue(pixel) - SenderColour(0).blue()) <
           60;
}

TEST_F(ChartTest, EveryOutlierOfAThousandBeaconsLeavesAMarkInBothModes) {
    // Includes the adjacent rows 500 and 501 and rows close to both ends, so neighbours and edges
    // are each checked.
    const QList<int> outliers = {3, 250, 333, 500, 501, 777, 998};
    constexpr int kOutlier = 50000;
    OpenLogs({Log("thousand.kss", ZeroLogWithOutliers(outliers, kOutlier))});
    ASSERT_EQ(loading.BeaconCount(), 1000);
    // Checks bar mode first, then line mode; Check1 is clicked only when its state differs from
    // the mode wanted.
    for (bool bar : {true, false}) {
        if (form->ui().Check1->isChecked() != bar) {
            ClickCheck1();
        }
        QApplication::processEvents();
        QChartView* view = form->chart().MSChart1;
        // RGB32 makes pixel() return plain colour values that NearSeriesColour can compare.
        const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Positions mapped through the view are in logical pixels; multiplying by this ratio gives
        // pixels in the grabbed image.
        const qreal ratio = image.devicePixelRatio();
        QChart* chart = view->chart();
        // Bars and line share the axes: a row's bar stands where its point would.
        QAbstractSeries* series = form->chart().Line();
        // A thousand times beyond the rest, the outliers are drawn clipped at the top, marked.
        const qreal drawnTop = form->chart().ValueAxis()->max();
        // The value axis must not stretch to the outliers' 50000, otherwise nothing would be
        // clipped.
        ASSERT_LT(drawnTop, kOutlier);
        QList<int> clippedRows;
        // Each clipped marker sits exactly at the axis maximum, with its row as x; the list of
        // rows must equal the outliers, in the same ascending order.
        for (const QPointF& point : form->chart().Clipped()->points()) {
            EXPECT_EQ(point.y(), drawnTop);
            clippedRows.append(static_cast<int>(point.x()));
        }
        EXPECT_EQ(clippedRows, outliers);
        for (int row : outliers) {
            // The upper half of the outlier's column, where nothing but the outlier can be.
            const QPointF top =
                view->mapFromScene(chart->mapToPosition(QPointF(row, drawnTop), series));
            const QPointF middle =
                view->mapFromScene(chart->mapToPosition(QPointF(row, drawnTop / 2.0), series));
            // The image column under the outlier; the loop below also accepts the column on each
            // side of it.
            const int x = qRound(top.x() * ratio);
            int marked = 0;
            int rowsLookedAt = 0;
            // Below the mark of the clipped value.
            for (int y = qRound(top.y() * ratio) + 6; y < qRound(middle.y() * ratio); ++y) {
                ++rowsLookedAt;
                bool found = false;
                for (int dx = -1; dx <= 1; ++dx) {
                    found = found || NearSeriesColour(image.pixel(x + dx, y));
                }
                marked += found;
            }
            // Guards against an empty scan: the column must span more than 16 pixel rows.
            ASSERT_GT(rowsLookedAt, 16);
            // Every pixel row scanned must be in the series colour, which the bar, or the line's
            // rise to the clipped top, fills in both modes.
            EXPECT_EQ(marked, rowsLookedAt) << (bar ? "bars" : "line") << ", row " << row;
        }
    }
}

// The bar fill, the bar outline and the line all use SenderColour(0), both before and after the
// mode switch.
TEST_F(ChartTest, BarsAndLineShareOneColour) {
    OpenLogs({Log("pass.kss", NumberedLog(1, 5))});
    QBarSet* bars = form->chart().Bars()->barSets().at(0);
    EXPECT_EQ(bars->color(), SenderColour(0));
    EXPECT_EQ(bars->pen().color(), SenderColour(0));
    EXPECT_EQ(form->chart().Line()->color(), SenderColour(0));
    ClickCheck1();
    EXPECT_EQ(form->chart().Line()->color(), SenderColour(0));
    EXPECT_EQ(bars->color(), SenderColour(0));
}

TEST_F(ChartTest, ValueLabelsFollowTheChannelsDisplayForm) {
    // Taken from the form, so the pattern follows whichever decimal separator the form uses.
    const QString sep = QString::fromStdString(form->DecimalSeparator());
    const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
    // An optional minus sign, digits, the escaped separator and exactly two digits.
    const QRegularExpression twoDecimals(
        QStringLiteral("^-?\\d+") + QRegularExpression::escape(sep) + QStringLiteral("\\d\\d$"));
    struct Case {
        const char* what;
        int first;
        int beacons;
        int channel;
        bool bar;
        // Refers to whole or twoDecimals, both of which outlive the cases array.
        const QRegularExpression& form;
    };
    // Channel 3 takes large counter values from first = 59940; channel 4 needs two decimals; the
    // single-beacon case still has to produce at least two labels.
    const Case cases[] = {
        {"counter, bars", 59940, 60, 3, true, whole},
        {"counter, line", 59940, 60, 3, false, whole},
        {"volts, bars", 100, 60, 4, true, twoDecimals},
        {"volts, line", 100, 60, 4, false, twoDecimals},
        {"one counter", 7, 1, 3, true, whole},
    };
    for (const Case& c : cases) {
        OpenLogs({Log("pass.kss", NumberedLog(c.first, c.beacons))});
        if (form->ui().Check1->isChecked() != c.bar) {
            ClickCheck1();
        }
        ClickOption(c.channel);
        const QStringList labels = ValueLabels(form->chart());
        ASSERT_GE(labels.size(), 2) << c.what;
        for (const QString& label : labels) {
            EXPECT_TRUE(c.form.match(label).hasMatch()) << c.what << ": " << label.toStdString();
        }
        // Comparing the count with the size of a set of the labels makes sure no two labels read
        // the same.
        EXPECT_EQ(labels.size(), QSet<QString>(labels.begin(), labels.end()).size()) << c.what;
    }
}

TEST_F(ChartTest, AnEmptyChartOfACounterReadsZeroAndOne) {
    OpenLogs({Log("empty.kss", testkit::LogBuilder())});
    // With no beacons, the counter axis reads exactly two labels, 0 and 1.
    EXPECT_EQ(ValueLabels(form->chart()), (QStringList{"0", "1"}));
}

TEST_F(ChartTest, TheCheckBoxStaysClearOfTheTimeLabels) {
    // Seven rows, the 40-row limit, and a thousand rows with stepped labels.
    for (int beacons : {7, 40, 1000}) {
        OpenLogs({Log("pass" + std::to_string(beacons) + ".kss", NumberedLog(0, beacons))});
        QCheckBox* box = form->ui().Check1;
        // Both in the chart view's coordinates; the box sits beside it in the frame.
        const QRect boxPlace = box->geometry().translated(-form->chart().MSChart1->pos());
        const QList<DrawnText> texts = DrawnTexts(form->chart());
        ASSERT_FALSE(texts.isEmpty());
        for (const DrawnText& t : texts) {
            EXPECT_FALSE(t.place.intersects(boxPlace))
                << beacons << " beacons: \"" << t.text.toStdString() << "\"";
        }
    }
}

TEST_F(ChartTest, OneBarPerBeaconInStoreOrderWithTheTimeOfDayBelow) {
    OpenLogs({Log("pass.kss", NumberedLog(20, 7))});
    ClickOption(4);
    QBarSet* bars = form->chart().Bars()->barSets().at(0);
    ASSERT_EQ(bars->count(), 7);
    const QList<ChannelChart::AxisLabel> labels = form->chart().AxisLabels();
    ASSERT_EQ(labels.size(), 7);
    for (int row = 0; row < 7; ++row) {
        // Beacons() is indexed from 1, so row r is beacon r + 1.
        EXPECT_DOUBLE_EQ(bars->at(row), loading.Beacons()[row + 1].Values[4]);
        EXPECT_EQ(labels[row].row, row);
        // Dropping the first 11 characters removes the date and the space after it, which leaves
        // the time of day.
        EXPECT_EQ(labels[row].text, QString::fromStdString(StampOf(20 + row).substr(11)));
    }
    // The value axis reaches down to at least 0 and up to at least the last beacon's value.
    EXPECT_LE(form->chart().ValueAxis()->min(), 0.0);
    EXPECT_GE(form->chart().ValueAxis()->max(), loading.Beacons()[7].Values[4]);
}

TEST_F(ChartTest, AboveFortyRowsALabelAndATickEveryRoundedFortiethRow) {
    struct Case {
        int beacons;
        int step;  // 1 for the chart's own spacing at 40 rows and fewer
    };
    // For example, 1000 rows with step 25 gives the 40 labels 0 to 975, 140 rows with step 4 gives
    // 35, and 60 rows with step 2 gives 30.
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
    // These two beacons have no time stamp, so their labels are empty.
    log.Beacon(NumberedBeacon(1));
    log.Beacon(NumberedBeacon(2));
    // The three beacons after this line share one stamp, and so one label text.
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
        // The bar heights are 1 to 5, so a beacon is never merged with a neighbour that has the
        // same label.
        EXPECT_DOUBLE_EQ(bars->at(row), row + 1);
        EXPECT_EQ(labels[row].row, row);
        EXPECT_EQ(labels[row].text, texts[row]) << row;
    }

    ClickCheck1();
    const QList<QPointF> points = form->chart().Line()->points();
    ASSERT_EQ(points.size(), 5);
    for (int row = 0; row < 5; ++row) {
        // In line mode each beacon is still its own point: x is the row and y is the beacon's
        // value.
        EXPECT_EQ(points[row], QPointF(row, row + 1));
    }
}

TEST_F(ChartTest, NoBeaconGivesZeroRows) {
    OpenLogs({Log("pass.kss", NumberedLog(1, 5))});
    testkit::LogBuilder empty;
    // Opening an empty log after a five-beacon one must clear the bars, the labels and the line,
    // leaving no stale rows.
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
        // While line mode is on, the bar set stays empty, so only the line carries data.
        EXPECT_TRUE(form->chart().Bars()->barSets().at(0)->count() == 0);
    }
    // The time axis depends on the rows and not on the channel, so its labels are unchanged after
    // the switches.
    const QList<ChannelChart::AxisLabel> after = form->chart().AxisLabels();
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].row, before[i].row);
        EXPECT_EQ(after[i].text, before[i].text);
    }
}

}  // namespace
}  // namespace hk::uitest
