#pragma once

#include <QStringList>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "beacon_decoder.h"
#include "beacon_record.h"
#include "channel_limits.h"

class QFont;
class QPoint;
class QWidget;

QT_BEGIN_NAMESPACE
class QAbstractBarSeries;
class QBarSet;
class QCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QStackedBarSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace hk {

// The chart of one channel over all beacons of the loading, one point per beacon in store order.
// Each spacecraft is a series in its colour with a legend (SenderGroup); beacons of other senders,
// decoded with a calibration not theirs, are left out (and leave the scale alone) unless
// shown. Values beyond a yellow or red bound take its colour; a value more than a decade
// beyond the rest is drawn clipped at the axis, marked, so that ordinary values and the bounds
// keep their room. A vertical line marks the beacon on view, a dotted one each new pass, and
// the axis shows the date where the day changes.
class ChannelChart {
  public:
    // Builds MSChart1 inside the frame, at its place, with the window's text font; value labels
    // take the grid's decimal separator.
    ChannelChart(QWidget* frame, const QFont& font, const std::string& decimalSeparator);

    QChartView* MSChart1 = nullptr;

    // The channel's bounds are drawn as dashed lines across the chart, and the value axis
    // reaches them, so that the values are seen against their limits.
    void PlotChannel(std::span<const BeaconRecord> beacons, int channel, bool bar,
                     const ChannelLimits& bounds = {});
    // The same plot once beacons joined at the end and the oldest gaveWay rows gave way: the
    // rows kept move along and only the new ones are added, unless the scale, the colours in
    // use or anything else of the plot changed, when it is plotted anew.
    void PlotJoined(std::span<const BeaconRecord> beacons, int channel, bool bar,
                    const ChannelLimits& bounds, int gaveWay);
    // Whether beacons of other senders are drawn (greyed); takes effect at the next plot.
    void SetOtherSendersShown(bool shown) { otherSendersShown_ = shown; }
    // The row (0-based) of the beacon on view, marked by a vertical line.
    void MarkRow(int row);
    std::optional<int> MarkedRow() const { return markedRow_; }

    // What the last plot put on the category axis, by row (0-based), label text as shown.
    struct AxisLabel {
        int row = 0;
        QString text;
    };
    QList<AxisLabel> AxisLabels() const;
    // The bars, one set per sender and one for each bound colour, stacked: a row has its
    // value in one set and zero in the others.
    QAbstractBarSeries* Bars() const;
    // Each sender group, then beyond yellow and beyond red: a set with no bar of its own in the
    // plot is left out of Bars(), except the first spacecraft's, always the first.
    QBarSet* BarSet(int which) const { return barSets_[static_cast<std::size_t>(which)]; }
    // The first spacecraft's line; each sender group has its own.
    QLineSeries* Line() const { return lines_[0]; }
    QLineSeries* LineOf(int group) const { return lines_[static_cast<std::size_t>(group)]; }
    // Points beyond a yellow (0) or red (1) bound, over the line.
    QScatterSeries* BeyondBound(int level) const { return beyond_[level]; }
    // Values drawn clipped at the axis's end, at the place they are drawn.
    QScatterSeries* Clipped() const { return clipped_; }
    // The rows that begin a new pass, each marked by a dotted line before it.
    const std::vector<int>& PassStarts() const { return passStarts_; }
    QValueAxis* ValueAxis() const { return axisY_; }
    // Red low, yellow low, yellow high, red high; a line without points is a bound not set.
    const std::array<QLineSeries*, 4>& BoundLines() const { return boundLines_; }

    // Rows of the last plot, one per beacon.
    int Rows() const { return static_cast<int>(rowLabels_.size()); }
    // The row whose bar or point stands at a place of the chart view, if the place is inside
    // the plot area.
    std::optional<int> RowAt(QPoint place) const;
    // The row coordinate at a place of the chart view (fractional, maybe beyond the rows).
    qreal RowCoordinateAt(QPoint place) const;
    // The width of the plot area in chart view pixels.
    qreal PlotWidth() const;

    // The part of the time axis shown, in row coordinates: a row's bar is centred on its number.
    qreal FirstShown() const;
    qreal LastShown() const;
    // Shows the rows from first to last, kept within the loading and at least a few rows wide.
    void ShowRows(qreal first, qreal last);
    void ShowAllRows();

  private:
    // What a row's value is drawn from.
    struct PlottedRow {
        double value = 0;
        int sender = 0;  // its SenderGroup
        LimitLevel level = LimitLevel::InRange;
    };
    PlottedRow RowOf(const BeaconRecord& record) const;
    bool Shown(const PlottedRow& row) const {
        return row.sender != kOtherSenders || otherSendersShown_;
    }
    // Everything of the plot but the rows' values, from plotted_ and stamps_; whether the
    // value axis stayed as it was.
    bool PlaceRows(const QStringList& labels);
    // The rows' values into the series; with fromRow, the series are known to hold the rows
    // before it already (the kept ones, moved down by gaveWay).
    void DrawRows(std::optional<int> fromRow, int gaveWay);
    void SetRowLabels(const QStringList& labels, std::optional<int> step,
                      std::span<const std::string> stamps);
    // Category labels for the rows from first to last (row coordinates).
    void PlaceLabels(qreal first, qreal last);
    void SetValueRange(double low, double high, bool bar, bool wholeNumbers);
    void ReplaceValueAxis(QValueAxis* axis);
    void DrawBounds(const ChannelLimits& bounds, int rows);
    void DrawPassStarts();
    void PlaceMarker();
    void ShowLegendFor(bool bar, bool othersShown);

    QChart* chart_ = nullptr;
    QStackedBarSeries* bars_ = nullptr;
    // Each sender group (the spacecraft, other senders), then beyond yellow and beyond red.
    std::array<QBarSet*, kSenderGroups + 2> barSets_{};
    std::array<QLineSeries*, kSenderGroups> lines_{};
    std::array<QScatterSeries*, 2> beyond_{};
    QScatterSeries* clipped_ = nullptr;
    QLineSeries* marker_ = nullptr;
    QLineSeries* passLines_ = nullptr;
    std::vector<int> passStarts_;
    std::optional<int> markedRow_;
    bool otherSendersShown_ = false;
    QCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    std::array<QLineSeries*, 4> boundLines_{};
    // The labels and spacing on the axis now; a channel switch in the same loading keeps them.
    QStringList rowLabels_;
    QStringList rowDates_;
    std::optional<int> labelStep_;
    bool labelled_ = false;
    // What the last plot drew, row by row, and from what.
    std::vector<PlottedRow> plotted_;
    std::vector<std::string> stamps_;
    int plottedChannel_ = -1;
    bool plottedBar_ = true;
    bool plottedOthers_ = false;
    // The last plot shows no value at all.
    bool nothingShown_ = true;
    ChannelLimits plottedBounds_;
};

}  // namespace hk
