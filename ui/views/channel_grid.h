#pragma once

#include <QString>
#include <array>
#include <string_view>

#include "beacon_record.h"
#include "channel_limits.h"
#include "channel_placement.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace hk {

// The three-tab grid of channel rows: option button (caption), read-only value box and unit.
class ChannelGrid {
  public:
    // Builds SSTab1 and all rows inside the parent, at their places, each wide enough for the
    // longest value its channel can show with this decimal separator.
    ChannelGrid(QWidget* parent, std::string_view decimalSeparator);

    QTabWidget* SSTab1 = nullptr;
    std::array<QRadioButton*, kChannelCount> Option1{};
    std::array<QLineEdit*, kChannelCount> Text1{};
    std::array<QLabel*, kChannelCount> Label2{};
    // One exclusive group across the tabs; its ids are the channel numbers.
    QButtonGroup* options = nullptr;
    GridRowWidths rowWidths;
    // What each value box shows of its limits now.
    std::array<LimitLevel, kChannelCount> levels{};

    // Captions of every channel, units of the channels that have one; other units untouched.
    void WriteCaptionsAndUnits();
    void ClearValues();
    // Every other box white with its option off, the chosen box light yellow.
    void Highlight(int channel);
    void SetOptionOn(int channel);
    // The value's text in dark orange beyond a yellow bound, red and bold beyond a red one;
    // the box's background is left alone, so the selection still shows.
    void ShowLimitLevel(int channel, LimitLevel level);
    // Brings the tab that holds the channel to the front.
    void ShowTabOf(int channel);
    // "caption (unit)", or the caption alone when the unit label is empty.
    QString CaptionWithUnit(int channel) const;
};

}  // namespace hk
