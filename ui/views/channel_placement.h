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

GridRowGeometry RowGeometry(GridPlace place);

// The channel step places further in the grid read tab by tab, column by column, top down;
// the first or the last channel where that runs past an end.
int ChannelSteppedInGrid(int channel, int step);

// The value box of a channel: the common width, or for a 32-bit counter without a unit
// (ten digits) the box runs on through the unit's room.
inline constexpr int kWideValueWidth = kUnitOffset + kUnitWidth - kValueOffset;
int ValueWidth(int channel);

}  // namespace hk
