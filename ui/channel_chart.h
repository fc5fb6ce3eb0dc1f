#pragma once

#include <QStringList>
#include <optional>
#include <span>
#include <string>

#include "beacon_record.h"

class QFont;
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

    void PlotChannel(std::span<const BeaconRecord> beacons, int channel, bool bar);

    // What the last plot put on the category axis, by row (0-based), label text as shown.
    struct AxisLabel {
        int row = 0;
        QString text;
    };
    QList<AxisLabel> AxisLabels() const;
    QBarSeries* Bars() const { return bars_; }
    QLineSeries* Line() const { return line_; }
    QValueAxis* ValueAxis() const { return axisY_; }

  private:
    void SetRowLabels(const QStringList& labels, std::optional<int> step);
    void SetValueRange(const QList<qreal>& values, bool bar, bool wholeNumbers);

    QChart* chart_ = nullptr;
    QBarSeries* bars_ = nullptr;
    QBarSet* barSet_ = nullptr;
    QLineSeries* line_ = nullptr;
    QCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    // The labels and spacing on the axis now; a channel switch in the same loading keeps them.
    QStringList rowLabels_;
    std::optional<int> labelStep_;
    bool labelled_ = false;
};

}  // namespace hk
