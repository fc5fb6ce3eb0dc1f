#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "beacon_record.h"

namespace hk {

class ChannelChart;

// What the chart's mouse needs of the window around it.
struct ChartMouseHooks {
    // The beacons plotted, one row each, and the channel plotted.
    std::function<std::span<const BeaconRecord>()> beacons;
    std::function<int()> channel;
    // Shows the beacon of a store slot in the grid.
    std::function<void(int slot)> showBeacon;
    // The number a slot's beacon is told by; the slot itself when not given.
    std::function<std::int64_t(int slot)> beaconNumber;
};

// The chart answers the mouse: the pointer over a row tells its beacon, a click shows that
// beacon in the grid, the wheel zooms the time axis around the pointer, dragging pans and a
// double click shows the whole loading again. A click takes effect once the time for a double
// click has passed, so that a double click only shows the whole loading.
class ChartMouse : public QObject {
    Q_OBJECT

  public:
    ChartMouse(ChannelChart& chart, std::string decimalSeparator, ChartMouseHooks hooks,
               QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the pointer shows now; empty while it is over no row.
    const QString& HoverText() const { return hoverText_; }
    // The text for a row: beacon number, receive time, value with its unit.
    QString RowText(int row) const;
    // A click waiting to show its beacon until it is clear that no second click follows.
    const QTimer& PendingClick() const { return pendingClick_; }

  private:
    void Hover(QPoint place, QPoint global);
    void Press(QPoint place);
    void Drag(QPoint place);
    void Release(QPoint place);
    void Wheel(QPoint place, int angle);

    ChannelChart& chart_;
    std::string decimalSeparator_;
    ChartMouseHooks hooks_;
    QString hoverText_;
    // While the left button is down: where it went down and the rows shown then.
    std::optional<QPoint> pressedAt_;
    qreal pressedFirst_ = 0;
    qreal pressedLast_ = 0;
    bool dragging_ = false;
    // The store slot a single click shows once pendingClick_ fires.
    int clickedSlot_ = 0;
    QTimer pendingClick_;
};

}  // namespace hk
