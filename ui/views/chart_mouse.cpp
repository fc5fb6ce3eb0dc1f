/*
 * Turns mouse events on the chart's viewport into tooltips, panning, zooming and beacon choice. An
 * event filter dispatches the events. A move after a press pans the chart, and every move updates
 * the hover tip. A release without a drag starts a single-shot timer that calls showBeacon with
 * the 1-based slot. A double click cancels that timer and shows all rows, and the wheel zooms
 * around the pointer. Beacons, the channel and optional beacon numbers come through the hooks.
 */
#include "chart_mouse.h"

#include <QApplication>
#include <QChartView>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "channel_chart.h"
#include "channel_table.h"
#include "display_text.h"
#include "qt_texts.h"
#include "sender_look.h"

namespace hk {

namespace {

// Only the first 19 characters of the receive text go into the tip.
constexpr qsizetype kRxTimeLength = 19;
// Each notch of the wheel shows this share of the rows shown before.
constexpr qreal kZoomPerNotch = 0.8;
// Qt reports one standard wheel notch as 120 in angleDelta. One notch forward gives a share of
// 0.8, one back gives 1.25.
constexpr qreal kAnglePerNotch = 120;

// Who sent the beacon: a spacecraft as the legend names it, another sender by its address.
QString SenderText(const BeaconRecord& beacon) {
    // Groups below kOtherSenders are spacecraft.
    const int group = SenderGroup(beacon.Address);
    return group < kOtherSenders ? SenderShownName(group) : FromLatin1(beacon.Address).simplified();
}

}  // namespace

ChartMouse::ChartMouse(ChannelChart& chart, std::string decimalSeparator, ChartMouseHooks hooks,
                       QObject* parent)
    : QObject(parent),
      chart_(chart),
      decimalSeparator_(std::move(decimalSeparator)),
      hooks_(std::move(hooks)) {
    QWidget* viewport = chart_.MSChart1->viewport();
    // Tracking delivers moves without a pressed button, which hovering needs.
    viewport->setMouseTracking(true);
    viewport->installEventFilter(this);
    pendingClick_.setSingleShot(true);
    // The choice waits one double-click interval, so a double click can cancel it before
    // showBeacon runs.
    connect(&pendingClick_, &QTimer::timeout, this, [this] { hooks_.showBeacon(clickedSlot_); });
}

QString ChartMouse::RowText(int row) const {
    const std::span<const BeaconRecord> beacons = hooks_.beacons();
    // A row with no beacon yields empty text, which Hover treats as no tip.
    if (row < 0 || row >= static_cast<int>(beacons.size())) {
        return {};
    }
    const BeaconRecord& beacon = beacons[static_cast<std::size_t>(row)];
    const int channel = hooks_.channel();
    QString value = QString::fromStdString(
        ChannelDisplayText(channel, beacon.Values[channel], decimalSeparator_));
    const std::string_view unit = kChannels[static_cast<std::size_t>(channel)].unit;
    if (!unit.empty()) {
        value += QLatin1Char(' ') + FromLatin1(std::string(unit));
    }
    // Without the beaconNumber hook, the number shown is the 1-based row.
    const std::int64_t number = hooks_.beaconNumber ? hooks_.beaconNumber(row + 1) : row + 1;
    QStringList lines = {QStringLiteral("#%1").arg(number), SenderText(beacon)};
    const QString received = FromLatin1(beacon.RxText).left(kRxTimeLength);
    if (!received.isEmpty()) {
        lines.append(received);
    }
    lines.append(value);
    return lines.join(QLatin1Char('\n'));
}

// Most events go on to the chart view; only left double clicks and wheel events are consumed.
bool ChartMouse::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (pressedAt_) {
                Drag(mouse->position().toPoint());
            }
            Hover(mouse->position().toPoint(), mouse->globalPosition().toPoint());
            return false;
        }
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                Press(mouse->position().toPoint());
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                Release(mouse->position().toPoint());
            }
            return false;
        }
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // Its first click was no choice of a beacon.
                pendingClick_.stop();
                chart_.ShowAllRows();
                return true;
            }
            return false;
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            Wheel(wheel->position().toPoint(), wheel->angleDelta().y());
            return true;
        }
        case QEvent::ToolTip:
            // Over a row the pointer's own text stands in for the chart's general tip.
            return !hoverText_.isEmpty();
        case QEvent::Leave:
            hoverText_.clear();
            QToolTip::hideText();
            return false;
        default:
            return false;
    }
}

void ChartMouse::Hover(QPoint place, QPoint global) {
    const std::optional<int> row = chart_.RowAt(place);
    const QString text = row ? RowText(*row) : QString();
    // The tip is reshown only when the pointer moves to a row with different text.
    if (text == hoverText_) {
        return;
    }
    hoverText_ = text;
    if (hoverText_.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(global, hoverText_, chart_.MSChart1->viewport());
    }
}

void ChartMouse::Press(QPoint place) {
    // A click elsewhere soon after the last one is a choice of its own; the latest stands.
    pendingClick_.stop();
    pressedAt_ = place;
    pressedFirst_ = chart_.FirstShown();
    pressedLast_ = chart_.LastShown();
    dragging_ = false;
}

void ChartMouse::Drag(QPoint place) {
    const int moved = place.x() - pressedAt_->x();
    // Small moves are ignored until the start-drag distance is passed; once dragging, every move
    // pans.
    if (!dragging_ && std::abs(moved) < QApplication::startDragDistance()) {
        return;
    }
    dragging_ = true;
    // Rows per pixel come from the range at the press, so the pan tracks the pointer: 40 rows over
    // 400 pixels is 0.1, and a 50-pixel move right shifts the view 5 rows earlier.
    const qreal rowsPerPixel = (pressedLast_ - pressedFirst_) / chart_.PlotWidth();
    const qreal shift = -moved * rowsPerPixel;
    chart_.ShowRows(pressedFirst_ + shift, pressedLast_ + shift);
}

void ChartMouse::Release(QPoint place) {
    // It is a click only if the press was seen here and no drag followed.
    const bool click = pressedAt_ && !dragging_;
    pressedAt_.reset();
    dragging_ = false;
    if (!click) {
        return;
    }
    if (const std::optional<int> row = chart_.RowAt(place)) {
        // Slots are 1-based, one more than the row.
        clickedSlot_ = *row + 1;
        pendingClick_.start(QApplication::doubleClickInterval());
    }
}

void ChartMouse::Wheel(QPoint place, int angle) {
    if (angle == 0) {
        return;
    }
    const qreal first = chart_.FirstShown();
    const qreal last = chart_.LastShown();
    // The pivot is clamped into the shown range, so a pointer beyond the rows zooms from the
    // nearer edge.
    const qreal pivot = std::clamp(chart_.RowCoordinateAt(place), first, last);
    const qreal share = std::pow(kZoomPerNotch, angle / kAnglePerNotch);
    // For example, showing 0 to 100 with the pivot at 50, one notch forward shows 10 to 90;
    // ShowRows then keeps the range within the loading.
    chart_.ShowRows(pivot - (pivot - first) * share, pivot + (last - pivot) * share);
}

}  // namespace hk
