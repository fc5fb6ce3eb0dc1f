#include "beacon_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include "beacon_decoder.h"
#include "channel_grid.h"
#include "display_text.h"

namespace hk {

namespace {

constexpr qsizetype kRxTimeLength = 19;

QString FromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString SpacecraftLabel(const std::string& address) {
    const QString text = FromLatin1(address);
    const char* name = SpacecraftName(address);
    return name == nullptr ? text : QStringLiteral("%1 (%2)").arg(QLatin1String(name), text);
}

BeaconView::BeaconView(const ProgramState& state, ChannelGrid& grid, BeaconViewControls controls,
                       QString decimalSeparator)
    : state_(state),
      grid_(grid),
      controls_(controls),
      decimalSeparator_(decimalSeparator.toStdString()) {}

void BeaconView::ShowBeacon() {
    const int slot = controls_.HScroll1->value();
    if (slot < 1 || slot > state_.BeaconCount) {
        return;
    }
    const BeaconRecord& record = state_.Beacons[slot];
    for (int channel = 0; channel < kChannelCount; ++channel) {
        QLineEdit* box = grid_.Text1[channel];
        box->setText(QString::fromStdString(
            ChannelDisplayText(channel, record.Values[channel], decimalSeparator_)));
        // A text wider than its box shows its beginning, as a text box does.
        box->setCursorPosition(0);
    }
    controls_.Label1->setText(FromLatin1(record.ObcTime));
    controls_.Label5->setText(FromLatin1(record.RxText).left(kRxTimeLength));
    controls_.Label6->setText(SpacecraftLabel(record.Address));
}

void BeaconView::UpdateNavigation() {
    QScrollBar* scroll = controls_.HScroll1;
    {
        // A range change that moves the value must not run this update a second time.
        const QSignalBlocker blocker(scroll);
        // The scroll bar cannot hold a maximum below its minimum of 1; with no beacon the range
        // stays 1..1 and the comparison below with the beacon count stops the update.
        scroll->setRange(1, std::max(1, state_.BeaconCount));
    }
    const int value = scroll->value();
    if (value > state_.BeaconCount) {
        return;
    }
    controls_.Text2->setText(QStringLiteral("#%1 / %2").arg(value).arg(state_.BeaconCount));
    ShowBeacon();
}

}  // namespace hk
