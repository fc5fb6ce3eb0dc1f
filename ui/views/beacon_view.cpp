#include "beacon_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include "beacon_decoder.h"
#include "channel_grid.h"
#include "channel_table.h"
#include "display_text.h"
#include "position_text.h"
#include "qt_texts.h"

namespace hk {

namespace {

constexpr qsizetype kRxTimeLength = 19;

}  // namespace

QString SpacecraftLabel(const std::string& address) {
    const QString text = FromLatin1(address);
    const char* name = SpacecraftName(address);
    return name == nullptr ? text : QStringLiteral("%1 (%2)").arg(QLatin1String(name), text);
}

BeaconView::BeaconView(const Loading& loading, ChannelGrid& grid, BeaconViewControls controls,
                       std::string decimalSeparator)
    : loading_(loading),
      grid_(grid),
      controls_(controls),
      decimalSeparator_(std::move(decimalSeparator)) {}

const BeaconRecord* BeaconView::OnView() const {
    const int slot = controls_.HScroll1->value();
    if (slot < 1 || slot > loading_.BeaconCount()) {
        return nullptr;
    }
    return &loading_.Beacons()[slot];
}

void BeaconView::ShowBeacon() {
    const BeaconRecord* onView = OnView();
    if (onView == nullptr) {
        return;
    }
    const BeaconRecord& record = *onView;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        QLineEdit* box = grid_.Text1[channel];
        box->setText(QString::fromStdString(
            ChannelDisplayText(channel, record.Values[channel], decimalSeparator_)));
        // A text wider than its box shows its beginning, as a text box does.
        box->setCursorPosition(0);
    }
    const bool checked = limits_ != nullptr && LimitsApplyTo(record);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        grid_.ShowLimitLevel(
            channel, checked ? CheckValue(limits_->For(channel), record.Values[channel]).level
                             : LimitLevel::InRange);
    }
    controls_.Label1->setText(FromLatin1(record.ObcTime));
    controls_.Label5->setText(FromLatin1(record.RxText).left(kRxTimeLength));
    controls_.Label6->setText(SpacecraftLabel(record.Address));
}

void BeaconView::ShowNoBeacon() {
    grid_.ClearValues();
    for (int channel = 0; channel < kChannelCount; ++channel) {
        grid_.ShowLimitLevel(channel, LimitLevel::InRange);
    }
    controls_.Label1->clear();
    controls_.Label5->clear();
    controls_.Label6->clear();
    controls_.Text2->clear();
}

void BeaconView::UpdateNavigation() {
    QScrollBar* scroll = controls_.HScroll1;
    {
        // A range change that moves the value must not run this update a second time.
        const QSignalBlocker blocker(scroll);
        // The scroll bar cannot hold a maximum below its minimum of 1; with no beacon the range
        // stays 1..1 and the comparison below with the beacon count stops the update.
        scroll->setRange(1, std::max(1, loading_.BeaconCount()));
    }
    const int value = scroll->value();
    numberOnView_ = loading_.BeaconNumber(value);
    if (value > loading_.BeaconCount()) {
        return;
    }
    controls_.Text2->setText(PositionText(loading_, value));
    // A text wider than its box shows the beacon's own number first.
    controls_.Text2->setCursorPosition(0);
    ShowBeacon();
}

void BeaconView::ShowJoined(std::int32_t countBefore) {
    QScrollBar* scroll = controls_.HScroll1;
    int slot = 0;
    // With no beacon before, the value rests at the minimum: the view was on the (absent) newest.
    if (countBefore == 0 || scroll->value() == countBefore) {
        slot = loading_.BeaconCount();
    } else if (numberOnView_ > 0 && loading_.HoldsOtherThanTheFirst()) {
        // The oldest held is the nearest to a beacon that gave way.
        slot = std::max(1, loading_.Beacons().SlotOf(numberOnView_));
    }
    if (slot > 0) {
        const QSignalBlocker blocker(scroll);
        scroll->setRange(1, std::max(1, loading_.BeaconCount()));
        scroll->setValue(slot);
    }
    UpdateNavigation();
}

}  // namespace hk
