#pragma once

#include <QStringList>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "beacon_record.h"
#include "channel_limits.h"

class QFont;
class QPoint;
class QWidget;

QT_BEGIN_NAMESPACE
class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace hk {

// The chart of one channel over all beacons of the loading, one point per beacon in store order.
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

    // What the last plot put on the category axis, by row (0-based), label text as shown.
    struct AxisLabel {
        int row = 0;
        QString text;
    };
    QList<AxisLabel> AxisLabels() const;
    QBarSeries* Bars() const { return bars_; }
    QLineSeries* Line() const { return line_; }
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
    void SetRowLabels(const QStringList& labels, std::optional<int> step);
    // Category labels for the rows from first to last (row coordinates).
    void PlaceLabels(qreal first, qreal last);
    void SetValueRange(const QList<qreal>& values, bool bar, bool wholeNumbers);
    void DrawBounds(const ChannelLimits& bounds, int rows);

    QChart* chart_ = nullptr;
    QBarSeries* bars_ = nullptr;
    QBarSet* barSet_ = nullptr;
    QLineSeries* line_ = nullptr;
    QCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    std::array<QLineSeries*, 4> boundLines_{};
    // The labels and spacing on the axis now; a channel switch in the same loading keeps them.
    QStringList rowLabels_;
    std::optional<int> labelStep_;
    bool labelled_ = false;
};

}  // namespace hk
