/*
 * Draws a channel's trend buckets on a Qt chart as a min-to-max band with the mean line over it,
 * and maps the pointer back to buckets. Show keeps the buckets, removes the last drawing's series
 * through RemoveRuns, splits the buckets into runs at gaps longer than a pass, and builds each
 * run's band and mean with AddRun in the colour last set. The value axis is fitted to all buckets,
 * and LabelTimeAxis labels the range. Mouse events find a bucket with BucketAt; hovered_ keeps a
 * pointer moving inside one bucket from emitting again.
 */
#include "trend_chart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QDateTime>
#include <QFontMetrics>
#include <QLineSeries>
#include <QMouseEvent>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <chrono>

#include "display_text.h"
#include "red_alerts.h"
#include "sender_look.h"
#include "ui_colours.h"

namespace hk {

namespace {

constexpr int kTimeLabels = 5;
// The band lets the mean and the grid show through.
constexpr int kBandAlpha = 90;
constexpr qint64 kPassGapSeconds = std::chrono::seconds(kPassGap).count();

// The x of a bucket is the midpoint of its start and end; 100 and 160 give 130.
qreal Middle(const archive::TrendBucket& bucket) {
    return (static_cast<qreal>(bucket.start) + static_cast<qreal>(bucket.end)) / 2;
}

// As the grid shows values: two decimals, which every channel's resolution allows.
QString NumberText(double value) { return QString::number(value, 'f', 2); }

}  // namespace

QString UtcText(archive::UnixSeconds time) {
    return QDateTime::fromSecsSinceEpoch(time, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString BucketText(const archive::TrendBucket& bucket, const QString& unit) {
    // Without a unit each value is the bare number; with unit V, a mean of 3.5 reads "3.50 V".
    const QString withUnit = unit.isEmpty() ? QStringLiteral("%1") : QStringLiteral("%1 ") + unit;
    return QStringLiteral("%1 to %2 UTC: %3, min %4, max %5, mean %6")
        .arg(UtcText(bucket.start), UtcText(bucket.end),
             QString::fromStdString(Counted(bucket.count, "beacon", "beacons")),
             withUnit.arg(NumberText(bucket.min)), withUnit.arg(NumberText(bucket.max)),
             withUnit.arg(NumberText(bucket.mean)));
}

// One empty run is added at once, so Band, Mean, Upper and Lower have a run 0 before the first
// Show.
TrendChart::TrendChart(QWidget* parent) : QChartView(parent), colour_(SenderColour(0)) {
    setObjectName(QStringLiteral("TrendChart"));
    setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart;
    chart->legend()->hide();
    // A time label centred on the axis' right end reaches half its width past it.
    const int halfLabel =
        QFontMetrics(chart->font()).horizontalAdvance(QStringLiteral("2026-12-31 23:59")) / 2;
    // The right margin is at least 12 pixels, and wider when half a label needs more, so the last
    // time label is not cut off.
    chart->setMargins(QMargins(4, 4, std::max(12, halfLabel + 4), 4));
    setChart(chart);

    timeAxis_ = new QCategoryAxis;
    timeAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    valueAxis_ = new QValueAxis;
    chart->addAxis(timeAxis_, Qt::AlignBottom);
    chart->addAxis(valueAxis_, Qt::AlignLeft);
    runs_.push_back(AddRun());
}

void TrendChart::SetColour(const QColor& colour) { colour_ = colour; }

// Colours are taken from colour_ as it is now, so SetColour acts on the runs made by the next
// Show. The upper and lower lines are parented to the view, while band and mean are handed to the
// chart, which is why RemoveRuns deletes all four itself.
TrendChart::Run TrendChart::AddRun() {
    Run run;
    run.upper = new QLineSeries(this);
    run.lower = new QLineSeries(this);
    run.band = new QAreaSeries(run.upper, run.lower);
    run.band->setObjectName(QStringLiteral("TrendBand"));
    run.band->setName(QStringLiteral("min to max"));
    QColor band = colour_;
    band.setAlpha(kBandAlpha);
    run.band->setColor(band);
    // The border has twice the fill's alpha, so the band's edges stand out from its translucent
    // inside.
    band.setAlpha(2 * kBandAlpha);
    run.band->setBorderColor(band);
    run.mean = new QLineSeries;
    run.mean->setObjectName(QStringLiteral("TrendMean"));
    run.mean->setName(QStringLiteral("mean"));
    QPen meanPen(colour_);
    meanPen.setWidthF(1.5);
    run.mean->setPen(meanPen);
    run.mean->setPointsVisible(true);
    run.mean->setMarkerSize(3);
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(run.band), static_cast<QAbstractSeries*>(run.mean)}) {
        chart()->addSeries(series);
        series->attachAxis(timeAxis_);
        series->attachAxis(valueAxis_);
    }
    return run;
}

// Series are taken out of the chart before they are deleted, since removeSeries hands their
// ownership back to the caller.
void TrendChart::RemoveRuns() {
    for (const Run& run : runs_) {
        chart()->removeSeries(run.band);
        chart()->removeSeries(run.mean);
        delete run.band;
        delete run.mean;
        delete run.upper;
        delete run.lower;
    }
    runs_.clear();
}

void TrendChart::Show(std::vector<archive::TrendBucket> buckets, TrendRange range,
                      const QString& unit) {
    buckets_ = std::move(buckets);
    unit_ = unit;
    hovered_.reset();
    RemoveRuns();
    struct Points {
        QList<QPointF> upper;
        QList<QPointF> lower;
        QList<QPointF> mean;
    };
    // Starting with one run means that no buckets still yield one empty run, so Runs() is never
    // zero.
    std::vector<Points> runs(1);
    double low = 0;
    double high = 0;
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
        const archive::TrendBucket& bucket = buckets_[i];
        // No beacon for longer than a pass: the next pass begins a run of its own.
        if (i > 0 && bucket.start - buckets_[i - 1].end > kPassGapSeconds) {
            // A bucket that starts more than kPassGapSeconds after the previous one ended opens a
            // new run; a gap of exactly kPassGapSeconds does not.
            runs.emplace_back();
        }
        Points& run = runs.back();
        const qreal x = Middle(bucket);
        run.upper.append({x, bucket.max});
        run.lower.append({x, bucket.min});
        run.mean.append({x, bucket.mean});
        low = i == 0 ? bucket.min : std::min(low, bucket.min);
        high = i == 0 ? bucket.max : std::max(high, bucket.max);
    }
    for (const Points& points : runs) {
        const Run run = AddRun();
        run.upper->replace(points.upper);
        run.lower->replace(points.lower);
        run.mean->replace(points.mean);
        runs_.push_back(run);
    }
    // A flat channel still gets a value axis with room above and below.
    const double room = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(high) * 0.05);
    // Padding is 5% of the spread: 10 to 20 gives 9.5 to 20.5. A flat channel at 200 gets 10 on
    // each side and one at 0 gets 1, and with no buckets the axis runs from -1 to 1 before nice
    // numbers are applied.
    valueAxis_->setRange(low - room, high + room);
    valueAxis_->applyNiceNumbers();
    LabelTimeAxis(range);
}

void TrendChart::LabelTimeAxis(TrendRange range) {
    // The old category labels go first, since the axis only appends.
    for (const QString& label : timeAxis_->categoriesLabels()) {
        timeAxis_->remove(label);
    }
    // A zero or reversed range is widened to one second, so the label steps and the axis range
    // never collapse.
    const archive::UnixSeconds span = std::max<archive::UnixSeconds>(1, range.to - range.from);
    timeAxis_->setStartValue(static_cast<qreal>(range.from));
    // Under 20 days the labels show date and minute on two lines; from 20 days on, the date alone.
    const bool withTime = span < 20 * 24 * 60 * 60;
    for (int i = 0; i <= kTimeLabels; ++i) {
        // Six labels at equal steps: a range of one day from 0 puts them at 0, 17280, 34560,
        // 51840, 69120 and 86400.
        const archive::UnixSeconds at = range.from + span * i / kTimeLabels;
        QString text = UtcText(at);
        text =
            withTime ? text.left(16).replace(QLatin1Char(' '), QLatin1Char('\n')) : text.left(10);
        // Labels must differ; a second one of the same text gets an invisible difference.
        while (timeAxis_->categoriesLabels().contains(text)) {
            text += QChar(0x200B);
        }
        timeAxis_->append(text, static_cast<qreal>(at));
    }
    timeAxis_->setRange(static_cast<qreal>(range.from), static_cast<qreal>(range.from + span));
}

int TrendChart::BucketsWanted() const {
    const qreal width = chart()->plotArea().width();
    // An 800-pixel plot asks for 200 buckets; any plot narrower than 40 pixels gets the floor of
    // 10.
    return std::max(10, static_cast<int>(width) / kPixelsPerBucket);
}

std::optional<std::size_t> TrendChart::BucketAt(QPoint place) const {
    const QPointF scenePlace = mapToScene(place);
    const QPointF chartPlace = chart()->mapFromScene(scenePlace);
    if (!chart()->plotArea().contains(chartPlace) || buckets_.empty()) {
        return std::nullopt;
    }
    // The pointer's x is turned into seconds through run 0's mean series, whose axes every run
    // shares.
    const qreal time = chart()->mapToValue(chartPlace, Mean()).x();
    // The bucket the time falls in; else the nearest whose middle is drawn within a bucket's
    // width, as short buckets are narrower than a pointer's aim.
    std::optional<std::size_t> nearest;
    // The nearest middle counts only within two buckets' width of pixels; because the test is <=,
    // the later of two equally near buckets wins.
    qreal nearestPixels = kPixelsPerBucket * 2;
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
        const archive::TrendBucket& bucket = buckets_[i];
        if (time >= static_cast<qreal>(bucket.start) && time < static_cast<qreal>(bucket.end)) {
            return i;
        }
        const qreal pixels =
            std::abs(chart()->mapToPosition({Middle(bucket), 0}, Mean()).x() - chartPlace.x());
        if (pixels <= nearestPixels) {
            nearest = i;
            nearestPixels = pixels;
        }
    }
    return nearest;
}

QPoint TrendChart::PlaceOf(std::size_t bucket) const {
    const archive::TrendBucket& shown = buckets_.at(bucket);
    const QPointF inChart = chart()->mapToPosition({Middle(shown), shown.mean}, Mean());
    return mapFromScene(chart()->mapToScene(inChart));
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
    QChartView::mouseMoveEvent(event);
    const std::optional<std::size_t> bucket = BucketAt(event->position().toPoint());
    // Moving within one bucket, or across empty space, neither shows the tooltip again nor
    // re-emits hovered.
    if (bucket == hovered_) {
        return;
    }
    hovered_ = bucket;
    const QString text = bucket ? BucketText(buckets_[*bucket], unit_) : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
    }
    emit hovered(text);
}

void TrendChart::mousePressEvent(QMouseEvent* event) {
    QChartView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (const std::optional<std::size_t> bucket = BucketAt(event->position().toPoint())) {
        emit bucketClicked(buckets_[*bucket]);
    }
}

void TrendChart::leaveEvent(QEvent* event) {
    QChartView::leaveEvent(event);
    // hovered is emitted empty only when a bucket was hovered, so leaving from empty space stays
    // silent.
    if (hovered_) {
        hovered_.reset();
        emit hovered({});
    }
}

}  // namespace hk
