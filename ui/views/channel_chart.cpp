#include "channel_chart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLocale>
#include <QPen>
#include <QSet>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "channel_table.h"
#include "chart_rows.h"
#include "qt_texts.h"
#include "ui_colours.h"

namespace hk {

namespace {

// The category axis tells its categories apart by label, but beacons of the same second (or
// without a stamp) share one. An invisible tail of zero-width spaces keeps each row's own.
constexpr QChar kInvisible(0x200B);

QString Visible(const QString& label) {
    QString text = label;
    while (text.endsWith(kInvisible)) {
        text.chop(1);
    }
    return text;
}

constexpr int kValueTicks = 5;
// Zoomed in no further than this many rows across the plot.
constexpr qreal kFewestRowsShown = 5;

// Room right of the plot for the "B" check box on the chart's lower right corner, so that the
// last time label stays clear of it.
constexpr int kRightMargin = 44;

// Numbers as the grid writes them: its decimal separator, no digit grouping.
QLocale LocaleWithSeparator(const std::string& decimalSeparator) {
    QLocale locale = decimalSeparator == "," ? QLocale(QLocale::German) : QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

}  // namespace

ChannelChart::ChannelChart(QWidget* frame, const QFont& font, const std::string& decimalSeparator)
    : MSChart1(new QChartView(frame)),
      chart_(new QChart),
      bars_(new QBarSeries),
      barSet_(new QBarSet(QString())),
      line_(new QLineSeries),
      axisX_(new QCategoryAxis),
      axisY_(new QValueAxis) {
    MSChart1->setObjectName(QStringLiteral("MSChart1"));
    MSChart1->setGeometry(8, 16, 657, 249);
    MSChart1->setToolTip(QStringLiteral("graphical value"));
    MSChart1->setFont(font);
    MSChart1->setFrameShape(QFrame::NoFrame);
    MSChart1->lower();
    // Logs dropped here go to the window.
    MSChart1->setAcceptDrops(false);
    MSChart1->viewport()->setAcceptDrops(false);

    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->setMargins(QMargins(2, 2, kRightMargin, 2));
    chart_->setLocalizeNumbers(true);
    chart_->setLocale(LocaleWithSeparator(decimalSeparator));
    MSChart1->setChart(chart_);

    // A cosmetic outline of one device pixel: at a thousand rows a bar is narrower than a
    // pixel, and a bare fill that thin is not drawn at all.
    QPen outline(kSeriesColour);
    outline.setCosmetic(true);
    outline.setWidth(0);
    barSet_->setPen(outline);
    barSet_->setColor(kSeriesColour);
    line_->setColor(kSeriesColour);
    bars_->append(barSet_);
    bars_->setBarWidth(0.8);
    chart_->addSeries(bars_);
    chart_->addSeries(line_);

    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Upright time labels: forty of them fit side by side along the axis.
    axisX_->setLabelsAngle(-90);
    axisX_->setTruncateLabels(false);
    axisX_->setGridLineVisible(false);
    axisX_->setStartValue(-0.5);
    axisX_->setRange(-0.5, 0.5);
    SetValueRange({}, true, true);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    axisX_->setLabelsFont(font);
    axisY_->setLabelsFont(font);
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(bars_), static_cast<QAbstractSeries*>(line_)}) {
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
    }
    const QColor boundColours[] = {kRedLimitText, kYellowLimitText, kYellowLimitText,
                                   kRedLimitText};
    for (std::size_t i = 0; i < boundLines_.size(); ++i) {
        auto* bound = new QLineSeries;
        QPen dashed(boundColours[i]);
        dashed.setStyle(Qt::DashLine);
        dashed.setCosmetic(true);
        bound->setPen(dashed);
        chart_->addSeries(bound);
        bound->attachAxis(axisX_);
        bound->attachAxis(axisY_);
        boundLines_[i] = bound;
    }
}

void ChannelChart::PlotChannel(std::span<const BeaconRecord> beacons, int channel, bool bar,
                               const ChannelLimits& bounds) {
    bars_->setVisible(bar);
    line_->setVisible(!bar);

    const int rows = static_cast<int>(beacons.size());
    QList<qreal> values;
    QStringList labels;
    values.reserve(rows);
    labels.reserve(rows);
    for (const BeaconRecord& record : beacons) {
        values.append(record.Values[channel]);
        labels.append(FromLatin1(ChartLabel(record.RxText)));
    }
    SetRowLabels(labels, LabelStep(rows));
    QList<qreal> reached = values;
    for (const auto& bound : {bounds.redLow, bounds.yellowLow, bounds.yellowHigh, bounds.redHigh}) {
        if (bound) {
            reached.append(*bound);
        }
    }
    SetValueRange(reached, bar,
                  kChannels[static_cast<std::size_t>(channel)].form == DisplayForm::Integer);
    DrawBounds(bounds, rows);

    // The series data is replaced in one go: the chart lays out once per switch, not per point.
    if (bar) {
        line_->clear();
        barSet_->remove(0, barSet_->count());
        barSet_->append(values);
    } else {
        barSet_->remove(0, barSet_->count());
        QList<QPointF> points;
        points.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            points.append(QPointF(row, values[row]));
        }
        line_->replace(points);
        // A line of one point draws nothing; its point is shown instead.
        line_->setPointsVisible(rows == 1);
    }
}

void ChannelChart::DrawBounds(const ChannelLimits& bounds, int rows) {
    const std::optional<double> values[] = {bounds.redLow, bounds.yellowLow, bounds.yellowHigh,
                                            bounds.redHigh};
    // Across every row, however far the time axis is zoomed.
    const qreal end = std::max(rows, 1) - 0.5;
    for (std::size_t i = 0; i < boundLines_.size(); ++i) {
        if (values[i]) {
            boundLines_[i]->replace({QPointF(-0.5, *values[i]), QPointF(end, *values[i])});
        } else {
            boundLines_[i]->clear();
        }
    }
}

void ChannelChart::SetRowLabels(const QStringList& labels, std::optional<int> step) {
    if (labelled_ && labels == rowLabels_ && step == labelStep_) {
        return;
    }
    labelled_ = true;
    rowLabels_ = labels;
    labelStep_ = step;
    axisX_->setStartValue(-0.5);
    ShowAllRows();
}

void ChannelChart::PlaceLabels(qreal first, qreal last) {
    for (const QString& label : axisX_->categoriesLabels()) {
        axisX_->remove(label);
    }
    // Only the rows in view are labelled: the axis would pile the labels of the others up at
    // its ends. They are spaced as a chart of just those rows would be.
    const int from = std::max(0, static_cast<int>(std::ceil(first)));
    const int to = std::min(Rows() - 1, static_cast<int>(std::floor(last)));
    if (to < from) {
        return;
    }
    // Without a fixed step every row gets its label and tick; the axis leaves out labels that
    // would overlap, so it spaces them by itself.
    const int every = LabelStep(to - from + 1).value_or(1);
    QSet<QString> used;
    for (int row = (from + every - 1) / every * every; row <= to; row += every) {
        QString label = rowLabels_[row];
        while (used.contains(label)) {
            label.append(kInvisible);
        }
        used.insert(label);
        axisX_->append(label, row);
    }
}

void ChannelChart::SetValueRange(const QList<qreal>& values, bool bar, bool wholeNumbers) {
    axisY_->setLabelFormat(wholeNumbers ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    axisY_->setTickCount(kValueTicks);
    qreal bottom = 0;
    qreal top = 1;
    if (!values.isEmpty()) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        bottom = *low;
        top = *high;
    }
    if (bar) {
        // Bars grow from zero.
        bottom = std::min<qreal>(bottom, 0);
        top = std::max<qreal>(top, 0);
    }
    if (bottom == top) {
        bottom -= 1;
        top += 1;
    }
    axisY_->setRange(bottom, top);
    axisY_->applyNiceNumbers();
    const qreal span = axisY_->max() - axisY_->min();
    if (wholeNumbers && span / (axisY_->tickCount() - 1) < 1) {
        // Counts between whole numbers would read as repeated labels: one tick per count.
        const qreal first = std::floor(axisY_->min());
        const qreal last = std::ceil(axisY_->max());
        axisY_->setRange(first, last);
        axisY_->setTickCount(static_cast<int>(last - first) + 1);
    }
}

std::optional<int> ChannelChart::RowAt(QPoint place) const {
    if (!chart_->plotArea().contains(MSChart1->mapToScene(place))) {
        return std::nullopt;
    }
    const int row = qRound(RowCoordinateAt(place));
    if (row < 0 || row >= Rows()) {
        return std::nullopt;
    }
    return row;
}

qreal ChannelChart::RowCoordinateAt(QPoint place) const {
    return chart_->mapToValue(chart_->mapFromScene(MSChart1->mapToScene(place)), line_).x();
}

qreal ChannelChart::PlotWidth() const { return chart_->plotArea().width(); }

qreal ChannelChart::FirstShown() const { return axisX_->min(); }

qreal ChannelChart::LastShown() const { return axisX_->max(); }

void ChannelChart::ShowRows(qreal first, qreal last) {
    const qreal start = -0.5;
    const qreal end = std::max(Rows(), 1) - 0.5;
    const qreal width =
        std::clamp(last - first, std::min(kFewestRowsShown, end - start), end - start);
    const qreal centre = (first + last) / 2;
    first = std::clamp(centre - width / 2, start, end - width);
    PlaceLabels(first, first + width);
    axisX_->setRange(first, first + width);
}

void ChannelChart::ShowAllRows() {
    const qreal end = std::max(Rows(), 1) - 0.5;
    PlaceLabels(-0.5, end);
    axisX_->setRange(-0.5, end);
}

QList<ChannelChart::AxisLabel> ChannelChart::AxisLabels() const {
    QList<AxisLabel> result;
    for (const QString& label : axisX_->categoriesLabels()) {
        result.append({.row = static_cast<int>(axisX_->endValue(label)), .text = Visible(label)});
    }
    return result;
}

}  // namespace hk
