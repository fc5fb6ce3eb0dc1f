#pragma once

#include "channel_table.h"

namespace hk {

// The grid place the channel table gives a channel.
GridPlace PlaceOfChannel(int channel);

// Pixel geometry of one grid row, relative to the tab control.
struct GridRowGeometry {
    int optionX = 0;
    int top = 0;
};

inline constexpr int kOptionWidth = 121;
inline constexpr int kOptionHeight = 17;
inline constexpr int kValueOffset = 128;
inline constexpr int kValueWidth = 49;
inline constexpr int kValueHeight = 19;
inline constexpr int kUnitOffset = 184;
inline constexpr int kUnitWidth = 25;
inline constexpr int kUnitHeight = 17;
inline constexpr int kColumnPitch = 224;

// The widths of a grid row: the sizes above, or wider where the window's font needs more
// room for a caption, a value or a unit. The arrangement stays: caption, value, unit.
struct GridRowWidths {
    int option = kOptionWidth;
    int valueOffset = kValueOffset;
    int value = kValueWidth;
    int unitOffset = kUnitOffset;
    int unit = kUnitWidth;
    int columnPitch = kColumnPitch;

    // A 32-bit counter without a unit (ten digits) runs on through the unit's room.
    int WideValue() const { return unitOffset + unit - valueOffset; }
    int Row() const { return unitOffset + unit; }
};

// Widths that hold the given needs, each at least its size above, the gaps between them kept.
GridRowWidths RowWidthsFor(int option, int value, int wideValue, int unit);

GridRowGeometry RowGeometry(GridPlace place, int columnPitch = kColumnPitch);

// The channel step places further in the grid read tab by tab, column by column, top down;
// the first or the last channel where that runs past an end.
int ChannelSteppedInGrid(int channel, int step);

// Whether the channel's value box is a 32-bit counter's without a unit, which runs on through
// the unit's room.
bool HasWideValue(int channel);

}  // namespace hk
