#pragma once

#include <QChartView>
#include <QColor>
#include <QString>
#include <optional>
#include <vector>

#include "archive_store.h"
#include "trend_range.h"

QT_BEGIN_NAMESPACE
class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace hk {

// A channel over a time range: the mean of each bucket as a line inside the band from its
// minimum to its maximum, in the spacecraft's colour. Band and line break where no beacon came
// for longer than a pass, so that a gap is not drawn over. The pointer over a bucket tells
// its count, minimum, maximum and mean; a click on it asks for its beacons.
class TrendChart : public QChartView {
    Q_OBJECT

  public:
    // One bucket per this many pixels of the plot's width.
    static constexpr int kPixelsPerBucket = 4;

    explicit TrendChart(QWidget* parent = nullptr);

    // Draws the buckets (in time order) over the range; unit goes beside the values.
    void Show(std::vector<archive::TrendBucket> buckets, TrendRange range, const QString& unit);
    // The colour of band and mean from the next Show on.
    void SetColour(const QColor& colour);
    // How many buckets fill the plot's width.
    int BucketsWanted() const;

    const std::vector<archive::TrendBucket>& Buckets() const { return buckets_; }
    // The runs of buckets drawn unbroken; at least one, empty when there are no buckets.
    std::size_t Runs() const { return runs_.size(); }
    QAreaSeries* Band(std::size_t run = 0) const { return runs_.at(run).band; }
    QLineSeries* Mean(std::size_t run = 0) const { return runs_.at(run).mean; }
    QLineSeries* Upper(std::size_t run = 0) const { return runs_.at(run).upper; }
    QLineSeries* Lower(std::size_t run = 0) const { return runs_.at(run).lower; }
    // The bucket drawn at a place of the view, if any.
    std::optional<std::size_t> BucketAt(QPoint place) const;
    // Where the middle of a bucket is drawn, in view coordinates.
    QPoint PlaceOf(std::size_t bucket) const;

  signals:
    // The pointer moved onto a bucket (its text) or off the buckets (empty).
    void hovered(const QString& text);
    void bucketClicked(const archive::TrendBucket& bucket);

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    // The band and mean of buckets drawn unbroken.
    struct Run {
        QLineSeries* upper = nullptr;
        QLineSeries* lower = nullptr;
        QAreaSeries* band = nullptr;
        QLineSeries* mean = nullptr;
    };
    Run AddRun();
    void RemoveRuns();
    void LabelTimeAxis(TrendRange range);

    std::vector<archive::TrendBucket> buckets_;
    QString unit_;
    QColor colour_;
    std::vector<Run> runs_;
    QCategoryAxis* timeAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
    std::optional<std::size_t> hovered_;
};

// "yyyy-MM-dd HH:mm:ss" in UTC.
QString UtcText(archive::UnixSeconds time);
// What the pointer over a bucket tells: its time range, count, minimum, maximum and mean.
QString BucketText(const archive::TrendBucket& bucket, const QString& unit);

}  // namespace hk
