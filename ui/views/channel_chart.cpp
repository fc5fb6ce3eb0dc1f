#include "channel_chart.h"

#include <QBarLegendMarker>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPen>
#include <QScatterSeries>
#include <QSet>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "beacon_decoder.h"
#include "channel_table.h"
#include "chart_rows.h"
#include "qt_texts.h"
#include "sender_look.h"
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

// A series with no points is hidden: an emptied chart shows nothing of the plot before.
void ShowPoints(QXYSeries* series, const QList<QPointF>& points, bool shown = true) {
    series->replace(points);
    const bool visible = shown && !points.isEmpty();
    if (series->isVisible() == visible) {
        return;
    }
    // Showing a series shows its legend marker too; the legend names only the senders, as
    // ShowLegendFor left it.
    const QList<QLegendMarker*> markers =
        series->chart() ? series->chart()->legend()->markers(series) : QList<QLegendMarker*>();
    std::vector<bool> markerShown;
    for (const QLegendMarker* marker : markers) {
        markerShown.push_back(marker->isVisible());
    }
    series->setVisible(visible);
    for (qsizetype i = 0; i < markers.size(); ++i) {
        markers[i]->setVisible(markerShown[static_cast<std::size_t>(i)]);
    }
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
      bars_(new QStackedBarSeries),
      clipped_(new QScatterSeries),
      marker_(new QLineSeries),
      passLines_(new QLineSeries),
      axisX_(new QCategoryAxis),
      axisY_(new QValueAxis) {
    MSChart1->setObjectName(QStringLiteral("MSChart1"));
    MSChart1->setGeometry(8, 16, 657, 249);
    MSChart1->setToolTip(QStringLiteral("graphical value"));
    MSChart1->setFont(font);
    MSChart1->setFrameShape(QFrame::NoFrame);
    // The chart changes its axes, legend and marks in place: only a repaint of all of it
    // leaves nothing of the earlier state on screen.
    MSChart1->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    MSChart1->lower();
    // Logs dropped here go to the window.
    MSChart1->setAcceptDrops(false);
    MSChart1->viewport()->setAcceptDrops(false);

    chart_->setBackgroundRoundness(0);
    chart_->setMargins(QMargins(2, 2, kRightMargin, 2));
    chart_->setLocalizeNumbers(true);
    chart_->setLocale(LocaleWithSeparator(decimalSeparator));
    QFont legendFont = font;
    legendFont.setPointSizeF(font.pointSizeF() * 0.9);
    chart_->legend()->setFont(legendFont);
    chart_->legend()->setAlignment(Qt::AlignTop);
    chart_->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
    MSChart1->setChart(chart_);

    // The sender groups, then the bounds' colours.
    std::array<QString, kSenderGroups + 2> names;
    std::array<QColor, kSenderGroups + 2> colours;
    for (int group = 0; group < kSenderGroups; ++group) {
        names[static_cast<std::size_t>(group)] = SenderShownName(group);
        colours[static_cast<std::size_t>(group)] = SenderColour(group);
    }
    constexpr std::size_t kBeyondYellow = kSenderGroups;
    names[kBeyondYellow] = QStringLiteral("beyond yellow");
    names[kBeyondYellow + 1] = QStringLiteral("beyond red");
    colours[kBeyondYellow] = kYellowLimitText;
    colours[kBeyondYellow + 1] = kRedLimitText;
    for (std::size_t i = 0; i < barSets_.size(); ++i) {
        barSets_[i] = new QBarSet(names[i]);
        // A cosmetic outline of one device pixel: at a thousand rows a bar is narrower than a
        // pixel, and a bare fill that thin is not drawn at all.
        QPen outline(colours[i]);
        outline.setCosmetic(true);
        outline.setWidth(0);
        barSets_[i]->setPen(outline);
        barSets_[i]->setColor(colours[i]);
        bars_->append(barSets_[i]);
    }
    bars_->setBarWidth(0.8);
    chart_->addSeries(bars_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        lines_[i] = new QLineSeries;
        lines_[i]->setName(names[i]);
        lines_[i]->setColor(colours[i]);
        chart_->addSeries(lines_[i]);
    }
    for (std::size_t level = 0; level < beyond_.size(); ++level) {
        beyond_[level] = new QScatterSeries;
        beyond_[level]->setName(names[kBeyondYellow + level]);
        beyond_[level]->setColor(colours[kBeyondYellow + level]);
        beyond_[level]->setBorderColor(colours[kBeyondYellow + level]);
        beyond_[level]->setMarkerSize(6);
        chart_->addSeries(beyond_[level]);
    }
    clipped_->setName(QStringLiteral("clipped"));
    clipped_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    clipped_->setColor(Qt::black);
    clipped_->setBorderColor(Qt::black);
    clipped_->setMarkerSize(8);
    chart_->addSeries(clipped_);
    QPen markerPen(kMarkerColour);
    markerPen.setCosmetic(true);
    markerPen.setWidth(1);
    marker_->setPen(markerPen);
    chart_->addSeries(marker_);
    QPen dotted(kPassLineColour);
    dotted.setStyle(Qt::DotLine);
    dotted.setCosmetic(true);
    passLines_->setPen(dotted);
    chart_->addSeries(passLines_);

    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Upright time labels: forty of them fit side by side along the axis.
    axisX_->setLabelsAngle(-90);
    axisX_->setTruncateLabels(false);
    axisX_->setGridLineVisible(false);
    axisX_->setStartValue(-0.5);
    axisX_->setRange(-0.5, 0.5);
    SetValueRange(0, 1, true, true);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    axisX_->setLabelsFont(font);
    axisY_->setLabelsFont(font);
    for (QAbstractSeries* series : chart_->series()) {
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
    // Nothing is drawn before the first plot.
    for (QAbstractSeries* series : chart_->series()) {
        if (qobject_cast<QXYSeries*>(series) != nullptr) {
            series->setVisible(false);
        }
    }
    ShowLegendFor(true, false);
}

QAbstractBarSeries* ChannelChart::Bars() const { return bars_; }

ChannelChart::PlottedRow ChannelChart::RowOf(const BeaconRecord& record) const {
    const int sender = SenderGroup(record.Address);
    const double value = record.Values[plottedChannel_];
    // Bounds apply to our spacecraft only.
    const LimitLevel level =
        sender == kOtherSenders ? LimitLevel::InRange : CheckValue(plottedBounds_, value).level;
    return {.value = value, .sender = sender, .level = level};
}

void ChannelChart::PlotChannel(std::span<const BeaconRecord> beacons, int channel, bool bar,
                               const ChannelLimits& bounds) {
    plottedChannel_ = channel;
    plottedBar_ = bar;
    plottedBounds_ = bounds;
    plottedOthers_ = otherSendersShown_;
    plotted_.clear();
    stamps_.clear();
    plotted_.reserve(beacons.size());
    stamps_.reserve(beacons.size());
    QStringList labels;
    labels.reserve(static_cast<qsizetype>(beacons.size()));
    for (const BeaconRecord& record : beacons) {
        plotted_.push_back(RowOf(record));
        stamps_.push_back(record.RxText);
        labels.append(FromLatin1(ChartLabel(record.RxText)));
    }
    PlaceRows(labels);
    DrawRows(std::nullopt, 0);
}

void ChannelChart::PlotJoined(std::span<const BeaconRecord> beacons, int channel, bool bar,
                              const ChannelLimits& bounds, int gaveWay) {
    const int kept = Rows() - gaveWay;
    const int rows = static_cast<int>(beacons.size());
    const bool samePlot = channel == plottedChannel_ && bar == plottedBar_ &&
                          bounds == plottedBounds_ && otherSendersShown_ == plottedOthers_ &&
                          gaveWay >= 0 && kept >= 0 && kept <= rows &&
                          static_cast<int>(plotted_.size()) == Rows();
    // The rows kept must be the beacons they were drawn from; a store changed otherwise is
    // plotted anew.
    const auto keptRowMatches = [&](int row) {
        const BeaconRecord& record = beacons[static_cast<std::size_t>(row)];
        const auto before = static_cast<std::size_t>(row + gaveWay);
        return record.RxText == stamps_[before] &&
               std::bit_cast<std::uint64_t>(record.Values[channel]) ==
                   std::bit_cast<std::uint64_t>(plotted_[before].value);
    };
    bool matches = samePlot;
    for (int row = 0; matches && row < kept; ++row) {
        matches = keptRowMatches(row);
    }
    if (!matches) {
        PlotChannel(beacons, channel, bar, bounds);
        return;
    }
    plotted_.erase(plotted_.begin(), plotted_.begin() + gaveWay);
    stamps_.erase(stamps_.begin(), stamps_.begin() + gaveWay);
    QStringList labels = rowLabels_.mid(gaveWay);
    for (int row = kept; row < rows; ++row) {
        const BeaconRecord& record = beacons[static_cast<std::size_t>(row)];
        plotted_.push_back(RowOf(record));
        stamps_.push_back(record.RxText);
        labels.append(FromLatin1(ChartLabel(record.RxText)));
    }
    const bool sameScale = PlaceRows(labels);
    DrawRows(sameScale ? std::optional<int>(kept) : std::nullopt, gaveWay);
}

bool ChannelChart::PlaceRows(const QStringList& labels) {
    const int rows = static_cast<int>(plotted_.size());
    std::vector<double> scaled;
    scaled.reserve(plotted_.size());
    for (const PlottedRow& row : plotted_) {
        if (Shown(row)) {
            scaled.push_back(row.value);
        }
    }
    std::vector<double> boundValues;
    for (const auto& bound : {plottedBounds_.redLow, plottedBounds_.yellowLow,
                              plottedBounds_.yellowHigh, plottedBounds_.redHigh}) {
        if (bound) {
            boundValues.push_back(*bound);
        }
    }
    // A chart with no value shown (no beacon, or only those left out) draws no bound, pass
    // or mark: a line there would stand for nothing plotted.
    nothingShown_ = scaled.empty();
    SetRowLabels(labels, LabelStep(rows), stamps_);
    const QValueAxis* before = axisY_;
    const ValueScale scale = ScaleFor(scaled, boundValues);
    SetValueRange(
        scale.low, scale.high, plottedBar_,
        kChannels[static_cast<std::size_t>(plottedChannel_)].form == DisplayForm::Integer);
    const bool sameScale = axisY_ == before;
    DrawBounds(nothingShown_ ? ChannelLimits{} : plottedBounds_, rows);
    std::vector<int> starts = nothingShown_ ? std::vector<int>() : hk::PassStarts(stamps_);
    if (!sameScale || starts != passStarts_) {
        passStarts_ = std::move(starts);
        DrawPassStarts();
    }
    return sameScale;
}

void ChannelChart::DrawRows(std::optional<int> fromRow, int gaveWay) {
    const bool bar = plottedBar_;
    const int rows = static_cast<int>(plotted_.size());
    // Each row's value goes to one place; the series data is replaced in one go, so that the
    // chart lays out once per plot, not per point.
    const double low = axisY_->min();
    const double high = axisY_->max();
    constexpr int kBeyondYellow = kSenderGroups;
    constexpr int kBeyondRed = kSenderGroups + 1;
    std::array<QList<qreal>, kSenderGroups + 2> setValues;
    std::array<bool, kSenderGroups + 2> used{true};
    std::array<QList<QPointF>, kSenderGroups> linePoints;
    std::array<QList<QPointF>, 2> beyondPoints;
    QList<QPointF> clippedPoints;
    std::array<bool, kSenderGroups> present{};
    for (int row = 0; row < rows; ++row) {
        const PlottedRow& plotted = plotted_[static_cast<std::size_t>(row)];
        present[static_cast<std::size_t>(plotted.sender)] = true;
        const bool shown = Shown(plotted);
        const double drawn = std::clamp(plotted.value, low, high);
        if (shown && drawn != plotted.value) {
            clippedPoints.append(QPointF(row, drawn));
        }
        const int set = plotted.level == LimitLevel::Red      ? kBeyondRed
                        : plotted.level == LimitLevel::Yellow ? kBeyondYellow
                                                              : plotted.sender;
        const bool bars = shown && drawn != 0;
        used[static_cast<std::size_t>(set)] = used[static_cast<std::size_t>(set)] || bars;
        if (bar && (!fromRow || row >= *fromRow)) {
            for (std::size_t i = 0; i < setValues.size(); ++i) {
                setValues[i].append(shown && static_cast<int>(i) == set ? drawn : 0);
            }
        }
        if (shown) {
            linePoints[static_cast<std::size_t>(plotted.sender)].append(QPointF(row, drawn));
        }
        if (shown && plotted.level != LimitLevel::InRange) {
            beyondPoints[plotted.level == LimitLevel::Red ? 1 : 0].append(QPointF(row, drawn));
        }
    }
    bars_->setVisible(bar);
    if (bar) {
        for (QLineSeries* line : lines_) {
            ShowPoints(line, {});
        }
        for (QScatterSeries* beyond : beyond_) {
            ShowPoints(beyond, {});
        }
        bool sameSets = fromRow.has_value();
        for (std::size_t i = 0; sameSets && i < barSets_.size(); ++i) {
            sameSets = used[i] == bars_->barSets().contains(barSets_[i]);
        }
        if (sameSets) {
            // The kept bars move down in place; a set lays its bars out again once per change,
            // not once per bar.
            for (std::size_t i = 0; i < barSets_.size(); ++i) {
                if (!used[i]) {
                    continue;
                }
                if (gaveWay > 0) {
                    barSets_[i]->remove(0, gaveWay);
                }
                if (!setValues[i].isEmpty()) {
                    barSets_[i]->append(setValues[i]);
                }
            }
        } else {
            if (fromRow) {
                DrawRows(std::nullopt, 0);
                return;
            }
            int position = 0;
            for (std::size_t i = 0; i < barSets_.size(); ++i) {
                barSets_[i]->remove(0, barSets_[i]->count());
                // A set without a bar of its own leaves the series: a thousand bars of height
                // zero would cost drawing time for nothing.
                // The first spacecraft's set always stays, the first of the series.
                const bool member = bars_->barSets().contains(barSets_[i]);
                if (used[i] && !member) {
                    bars_->insert(position, barSets_[i]);
                } else if (!used[i] && member) {
                    bars_->take(barSets_[i]);
                }
                if (used[i]) {
                    barSets_[i]->append(setValues[i]);
                    ++position;
                }
            }
        }
    } else {
        for (QBarSet* set : barSets_) {
            set->remove(0, set->count());
        }
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            ShowPoints(lines_[i], linePoints[i],
                       static_cast<int>(i) != kOtherSenders || otherSendersShown_);
            // A line of one point draws nothing; its point is shown instead.
            lines_[i]->setPointsVisible(linePoints[i].size() == 1);
        }
        for (int level = 0; level < 2; ++level) {
            ShowPoints(beyond_[level], beyondPoints[level]);
        }
    }
    if (clipped_->points() != clippedPoints) {
        clipped_->replace(clippedPoints);
    }
    clipped_->setVisible(!clippedPoints.isEmpty());
    ShowLegendFor(bar, otherSendersShown_ && present[kOtherSenders]);
    PlaceMarker();
}

void ChannelChart::ShowLegendFor(bool bar, bool othersShown) {
    // Only the senders are named: bound colours, marks and lines explain themselves.
    QLegend* legend = chart_->legend();
    for (QLegendMarker* marker : legend->markers()) {
        marker->setVisible(false);
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (static_cast<int>(i) == kOtherSenders && !othersShown) {
            continue;
        }
        const QList<QLegendMarker*> markers =
            bar ? legend->markers(bars_) : legend->markers(lines_[i]);
        for (QLegendMarker* marker : markers) {
            auto* barMarker = qobject_cast<QBarLegendMarker*>(marker);
            if (!bar || (barMarker && barMarker->barset() == barSets_[i])) {
                marker->setVisible(true);
            }
        }
    }
}

void ChannelChart::MarkRow(int row) {
    markedRow_ = row;
    PlaceMarker();
}

void ChannelChart::PlaceMarker() {
    if (!markedRow_ || *markedRow_ < 0 || *markedRow_ >= Rows() || nothingShown_) {
        ShowPoints(marker_, {});
        return;
    }
    ShowPoints(marker_, {QPointF(*markedRow_, axisY_->min()), QPointF(*markedRow_, axisY_->max())});
}

void ChannelChart::DrawPassStarts() {
    // One series for all of them, however many passes: each line runs up from the axis and
    // back, and the line to the next one runs along the axis, where it is not seen.
    const qreal bottom = axisY_->min();
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(3 * passStarts_.size()));
    for (const int start : passStarts_) {
        const qreal x = start - 0.5;
        points.append({QPointF(x, bottom), QPointF(x, axisY_->max()), QPointF(x, bottom)});
    }
    ShowPoints(passLines_, points);
}

void ChannelChart::DrawBounds(const ChannelLimits& bounds, int rows) {
    const std::optional<double> values[] = {bounds.redLow, bounds.yellowLow, bounds.yellowHigh,
                                            bounds.redHigh};
    // Across every row, however far the time axis is zoomed.
    const qreal end = std::max(rows, 1) - 0.5;
    for (std::size_t i = 0; i < boundLines_.size(); ++i) {
        ShowPoints(boundLines_[i],
                   values[i] ? QList<QPointF>{QPointF(-0.5, *values[i]), QPointF(end, *values[i])}
                             : QList<QPointF>{});
    }
}

void ChannelChart::SetRowLabels(const QStringList& labels, std::optional<int> step,
                                std::span<const std::string> stamps) {
    QStringList dates;
    dates.reserve(static_cast<qsizetype>(stamps.size()));
    for (const std::string& stamp : stamps) {
        dates.append(FromLatin1(std::string(StampDate(stamp))));
    }
    if (labelled_ && labels == rowLabels_ && dates == rowDates_ && step == labelStep_) {
        return;
    }
    labelled_ = true;
    rowLabels_ = labels;
    rowDates_ = dates;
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
    QString dateBefore;
    for (int row = (from + every - 1) / every * every; row <= to; row += every) {
        // Where the day changes the label gives the date, so that passes days apart are told
        // apart at a glance.
        const QString& date = rowDates_[row];
        const bool newDay = !dateBefore.isEmpty() && !date.isEmpty() && date != dateBefore;
        if (!date.isEmpty()) {
            dateBefore = date;
        }
        QString label = newDay ? date : rowLabels_[row];
        while (used.contains(label)) {
            label.append(kInvisible);
        }
        used.insert(label);
        axisX_->append(label, row);
    }
}

void ChannelChart::ReplaceValueAxis(QValueAxis* axis) {
    // Changing the range and ticks of the axis in place can leave labels of the old ones on
    // screen; a new axis draws only its own.
    const QList<QAbstractSeries*> series = chart_->series();
    for (QAbstractSeries* one : series) {
        one->detachAxis(axisY_);
    }
    chart_->removeAxis(axisY_);
    delete axisY_;
    axisY_ = axis;
    chart_->addAxis(axisY_, Qt::AlignLeft);
    for (QAbstractSeries* one : series) {
        one->attachAxis(axisY_);
    }
}

void ChannelChart::SetValueRange(double low, double high, bool bar, bool wholeNumbers) {
    auto* axis = new QValueAxis;
    axis->setLabelsFont(axisY_->labelsFont());
    axis->setLabelFormat(wholeNumbers ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    axis->setTickCount(kValueTicks);
    qreal bottom = low;
    qreal top = high;
    if (bar) {
        // Bars grow from zero.
        bottom = std::min<qreal>(bottom, 0);
        top = std::max<qreal>(top, 0);
    }
    if (bottom == top) {
        bottom -= 1;
        top += 1;
    }
    axis->setRange(bottom, top);
    axis->applyNiceNumbers();
    const qreal span = axis->max() - axis->min();
    if (wholeNumbers && span / (axis->tickCount() - 1) < 1) {
        // Counts between whole numbers would read as repeated labels: one tick per count.
        const qreal first = std::floor(axis->min());
        const qreal last = std::ceil(axis->max());
        axis->setRange(first, last);
        axis->setTickCount(static_cast<int>(last - first) + 1);
    }
    const bool same = axis->min() == axisY_->min() && axis->max() == axisY_->max() &&
                      axis->tickCount() == axisY_->tickCount() &&
                      axis->labelFormat() == axisY_->labelFormat();
    if (!chart_->axes(Qt::Vertical).contains(axisY_)) {
        // Not on the chart yet: the axis it will get.
        delete axisY_;
        axisY_ = axis;
    } else if (same) {
        // A beacon that leaves the scale as it was (most live beacons) keeps the axis.
        delete axis;
    } else {
        ReplaceValueAxis(axis);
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
    return chart_->mapToValue(chart_->mapFromScene(MSChart1->mapToScene(place)), lines_[0]).x();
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
