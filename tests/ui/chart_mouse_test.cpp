/*
 * Drives the chart with the mouse: pointer hover, clicks, double clicks, wheel zoom and drag pans,
 * all checked against the beacon shown and the range of rows in view. ChartMouseTest adds helpers
 * that map a row to viewport pixels, send wheel events, measure the shown span through FirstShown
 * and LastShown, and convert viewport places into window coordinates for events sent to the
 * window. A single click only takes effect once PendingClick stops, so the tests wait with
 * WaitForClick before reading the position. The full view of n rows runs from -0.5 to n - 0.5, and
 * the double-click and new-loading tests check that range is restored.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QScrollBar>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

#include "channel_chart.h"
#include "chart_mouse.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

class ChartMouseTest : public WindowTest {
  protected:
    // Mouse and wheel events are sent to the viewport, not to the chart view itself.
    QWidget* Viewport() const { return form->chart().MSChart1->viewport(); }

    // A place in the viewport over a row's bar or point, halfway up the plot.
    QPoint PlaceOfRow(int row) const {
        ChannelChart& chart = form->chart();
        // Lets layout settle first, so the mapping uses the chart's current geometry.
        QApplication::processEvents();
        const qreal middle = (chart.ValueAxis()->min() + chart.ValueAxis()->max()) / 2;
        const QPointF scene =
            chart.MSChart1->chart()->mapToPosition(QPointF(row, middle), chart.Line());
        return chart.MSChart1->mapFromScene(scene);
    }

    void SetBarMode(bool bar) {
        if (form->ui().Check1->isChecked() != bar) {
            ClickCheck1();
        }
        QApplication::processEvents();
    }

    void Wheel(QPoint place, int angle) {
        // A vertical angle delta, where 120 is one wheel notch, with no pixel delta and no
        // inverted scrolling.
        QWheelEvent wheel(place, Viewport()->mapToGlobal(place), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &wheel);
        QApplication::processEvents();
    }

    // For example, the full view of 1000 rows runs from -0.5 to 999.5, a span of 1000.
    qreal Shown() const { return form->chart().LastShown() - form->chart().FirstShown(); }

    // A place of the viewport in the coordinates of the window it is shown in.
    QPoint InWindow(QPoint place) const {
        // Needed for QTest calls made on the window handle rather than on the viewport.
        return form->windowHandle()->mapFromGlobal(Viewport()->mapToGlobal(place));
    }

    // Lets the time for a double click pass: a click shows its beacon then.
    bool WaitForClick() const {
        // Waits up to twenty double-click intervals; returns false if the pending click is still
        // active then.
        return QTest::qWaitFor([this] { return !form->chartMouse().PendingClick().isActive(); },
                               QApplication::doubleClickInterval() * 20);
    }
};

TEST_F(ChartMouseTest, ThePointerOverABarOrPointTellsItsBeaconAndSpacecraft) {
    testkit::LogBuilder log;
    for (int number = 41; number <= 50; ++number) {
        // Velmorra's beacons among Perivane's.
        log.TimeStamp(StampOf(number))
            .Beacon(NumberedBeacon(number, number % 4 == 1 ? "QX0VLM" : "QX0PRV"));
    }
    OpenLogs({Log("pass.kss", log)});
    struct Case {
        bool bar;
        int channel;
        int row;
        QString text;
    };
    const QString sep = QString::fromStdString(form->DecimalSeparator());
    const Case cases[] = {
        {true, 3, 4, QStringLiteral("#5\nVelmorra\n2017-07-28 10:00:45\n45")},
        {false, 3, 0, QStringLiteral("#1\nVelmorra\n2017-07-28 10:00:41\n41")},
        {true, 4, 2, QStringLiteral("#3\nPerivane\n2017-07-28 10:00:43\n0%1%2 V").arg(sep, "43")},
        {false, 4, 9, QStringLiteral("#10\nPerivane\n2017-07-28 10:00:50\n0%1%2 V").arg(sep, "50")},
    };
    for (const Case& c : cases) {
        SetBarMode(c.bar);
        ClickOption(c.channel);
        QTest::mouseMove(Viewport(), PlaceOfRow(c.row));
        EXPECT_EQ(form->chartMouse().HoverText(), c.text) << c.bar << " " << c.row;
        // The viewport's corner lies outside the plot, so the hover text must clear.
        QTest::mouseMove(Viewport(), QPoint(1, 1));
        EXPECT_TRUE(form->chartMouse().HoverText().isEmpty()) << "outside the plot";
    }
}

TEST_F(ChartMouseTest, AClickOnABarOrPointShowsThatBeacon) {
    OpenLogs({Log("pass.kss", NumberedLog(41, 10))});
    struct Case {
        bool bar;
        int row;
    };
    const Case cases[] = {{true, 6}, {true, 0}, {false, 9}, {false, 3}};
    for (const Case& c : cases) {
        SetBarMode(c.bar);
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, PlaceOfRow(c.row));
        ASSERT_TRUE(WaitForClick());
        // The scroll bar and the position both count from 1, so row r shows as r + 1; channel 3
        // holds the beacon's number, 41 + row.
        EXPECT_EQ(form->ui().HScroll1->value(), c.row + 1);
        EXPECT_EQ(Position(), QStringLiteral("#%1 / 10").arg(c.row + 1));
        EXPECT_EQ(ValueText(3), QString::number(41 + c.row));
    }
    // Outside the plot a click shows nothing new.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    ASSERT_TRUE(WaitForClick());
    // The last case clicked row 3, and the click outside the plot leaves it shown.
    EXPECT_EQ(Position(), "#4 / 10");
}

// As the platform delivers it: press, release, a second press made a double click, release.
TEST_F(ChartMouseTest, ADoubleClickShowsAllRowsAndNoOtherBeacon) {
    OpenLogs({Log("pass.kss", NumberedLog(0, 100))});
    const QPoint place = PlaceOfRow(60);
    // Zooms in by four notches so that the double click has a narrower view to undo.
    Wheel(place, 120 * 4);
    ASSERT_LT(Shown(), 100);
    for (bool bar : {false, true}) {
        SetBarMode(bar);
        Wheel(place, 120 * 4);
        QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, InWindow(place));
        // The double click restores the full range of 100 rows.
        EXPECT_DOUBLE_EQ(form->chart().FirstShown(), -0.5) << bar;
        EXPECT_DOUBLE_EQ(form->chart().LastShown(), 99.5) << bar;
        // No click is left pending, so the double click's first press never shows row 60's beacon.
        EXPECT_FALSE(form->chartMouse().PendingClick().isActive()) << bar;
        QApplication::processEvents();
        // The position stays at the first beacon.
        EXPECT_EQ(Position(), "#1 / 100") << bar;
        EXPECT_EQ(form->ui().HScroll1->value(), 1) << bar;
    }
    // A single click through the same road still shows its beacon.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, InWindow(place));
    ASSERT_TRUE(WaitForClick());
    // A single click at row 60 shows beacon 61 once the double-click time has passed.
    EXPECT_EQ(Position(), "#61 / 100");
}

TEST_F(ChartMouseTest, TheWheelZoomsAroundThePointerDragPansAndADoubleClickShowsAll) {
    OpenLogs({Log("thousand.kss", NumberedLog(0, 1000))});
    ASSERT_DOUBLE_EQ(Shown(), 1000);
    const QPoint place = PlaceOfRow(600);
    // The row under the pointer, which each zoom step must keep within half a row.
    const qreal under = form->chart().RowCoordinateAt(place);

    Wheel(place, 120);
    // One notch scales the span by 0.8, so 1000 rows become 800 and three more notches give 409.6.
    EXPECT_NEAR(Shown(), 800, 1e-6);
    EXPECT_NEAR(form->chart().RowCoordinateAt(place), under, 0.5);
    Wheel(place, 3 * 120);
    EXPECT_NEAR(Shown(), 800 * 0.8 * 0.8 * 0.8, 1e-6);
    EXPECT_NEAR(form->chart().RowCoordinateAt(place), under, 0.5);
    Wheel(place, -120);
    // One notch out divides by 0.8, so 409.6 becomes 512.
    EXPECT_NEAR(Shown(), 800 * 0.8 * 0.8, 1e-6);
    // Only the rows in view are labelled, spaced as a chart of just those rows would be.
    const QList<ChannelChart::AxisLabel> labels = form->chart().AxisLabels();
    ASSERT_GE(labels.size(), 30);
    // For 512 rows in view, the label count lies between 30 and 41, like a chart holding only
    // those rows.
    EXPECT_LE(labels.size(), 41);
    for (const ChannelChart::AxisLabel& label : labels) {
        EXPECT_GE(label.row, form->chart().FirstShown());
        EXPECT_LE(label.row, form->chart().LastShown());
        EXPECT_EQ(label.text, QString::fromStdString(StampOf(label.row).substr(11)));
    }
    for (int notch = 0; notch < 40; ++notch) {
        Wheel(place, 120);
    }
    // Forty notches in would shrink the span far below five rows, but the zoom stops at about
    // five.
    EXPECT_GE(Shown(), 5 - 1e-6) << "a few rows stay in view";

    // Dragging to the left brings later rows into view; it is not a click.
    Wheel(place, -120 * 10);
    const qreal first = form->chart().FirstShown();
    const qreal rowsPerPixel = Shown() / form->chart().PlotWidth();
    const QString position = Position();
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, place);
    QTest::mouseMove(Viewport(), place - QPoint(50, 0));
    QTest::mouseMove(Viewport(), place - QPoint(100, 0));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, place - QPoint(100, 0));
    // A 100-pixel drag to the left moves the first shown row by 100 times the rows per pixel.
    EXPECT_NEAR(form->chart().FirstShown(), first + 100 * rowsPerPixel, 1e-6);
    // The drag is not a click, so the position does not change.
    EXPECT_EQ(Position(), position);

    // Neither zoom nor pan goes beyond the loading.
    for (int notch = 0; notch < 20; ++notch) {
        Wheel(place, -120);
    }
    // Zooming out stops at the full range instead of going past the loading's ends.
    EXPECT_DOUBLE_EQ(form->chart().FirstShown(), -0.5);
    EXPECT_DOUBLE_EQ(form->chart().LastShown(), 999.5);

    Wheel(place, 120 * 5);
    ASSERT_LT(Shown(), 1000);
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, place);
    EXPECT_DOUBLE_EQ(form->chart().FirstShown(), -0.5);
    EXPECT_DOUBLE_EQ(form->chart().LastShown(), 999.5);
    const QList<ChannelChart::AxisLabel> all = form->chart().AxisLabels();
    // Across the full 1000 rows the labels fall every 25 rows, at 0, 25 and so on up to 975, forty
    // in all.
    ASSERT_EQ(all.size(), 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(all[i].row, 25 * i);
    }
}

TEST_F(ChartMouseTest, ANewLoadingShowsAllItsRows) {
    OpenLogs({Log("a.kss", NumberedLog(0, 100))});
    Wheel(PlaceOfRow(50), 120 * 4);
    ASSERT_LT(Shown(), 100);
    OpenLogs({Log("b.kss", NumberedLog(0, 60))});
    // A new loading drops the earlier zoom and shows all 60 of its rows.
    EXPECT_DOUBLE_EQ(form->chart().FirstShown(), -0.5);
    EXPECT_DOUBLE_EQ(form->chart().LastShown(), 59.5);
}

}  // namespace
}  // namespace hk::uitest
