/*
 * Maps channels to grid places and pixel geometry, and derives row widths. Rows start 32 pixels
 * down and are 16 apart; columns start 8 pixels in and are one column pitch apart.
 * ChannelSteppedInGrid walks the channels in reading order (tab, column, row), and RowWidthsFor
 * grows the default widths to the measured needs while keeping the default gaps.
 */
#include "channel_placement.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <tuple>

#include "channel_table.h"

namespace hk {

namespace {

constexpr int kFirstRowTop = 32;
constexpr int kRowPitch = 16;
constexpr int kFirstColumnX = 8;

}  // namespace

GridPlace PlaceOfChannel(int channel) { return kChannels[static_cast<std::size_t>(channel)].place; }

// For example, column 1 and row 2 with pitch 224 give optionX 232 and top 64.
GridRowGeometry RowGeometry(GridPlace place, int columnPitch) {
    return {.optionX = kFirstColumnX + columnPitch * place.column,
            .top = kFirstRowTop + kRowPitch * place.row};
}

int ChannelSteppedInGrid(int channel, int step) {
    // The reading order is built once, on the first call; stable_sort keeps channel-number order
    // for channels with equal places.
    static const std::array<int, kChannelCount> order = [] {
        std::array<int, kChannelCount> channels{};
        std::iota(channels.begin(), channels.end(), 0);
        std::stable_sort(channels.begin(), channels.end(), [](int a, int b) {
            const GridPlace pa = PlaceOfChannel(a);
            const GridPlace pb = PlaceOfChannel(b);
            return std::tie(pa.tab, pa.column, pa.row) < std::tie(pb.tab, pb.column, pb.row);
        });
        return channels;
    }();
    const auto at = std::find(order.begin(), order.end(), channel);
    const int index = static_cast<int>(at - order.begin()) + step;
    // The clamp stops at the ends: stepping +1 from the last channel in reading order returns that
    // same channel.
    return order[static_cast<std::size_t>(std::clamp(index, 0, kChannelCount - 1))];
}

bool HasWideValue(int channel) {
    const Channel& shown = kChannels[static_cast<std::size_t>(channel)];
    // A counter with a unit keeps the normal box, because the unit needs its label's room.
    const bool counter = shown.reader == FieldReader::U32 && shown.form == DisplayForm::Integer;
    return counter && shown.unit.empty();
}

GridRowWidths RowWidthsFor(int option, int value, int wideValue, int unit) {
    // The gaps come from the defaults: 7 pixels before the value, 7 before the unit and 15 between
    // columns.
    constexpr int kValueGap = kValueOffset - kOptionWidth;
    constexpr int kUnitGap = kUnitOffset - kValueOffset - kValueWidth;
    constexpr int kColumnGap = kColumnPitch - kUnitOffset - kUnitWidth;
    GridRowWidths widths;
    widths.option = std::max(kOptionWidth, option);
    widths.valueOffset = std::max(kValueOffset, widths.option + kValueGap);
    widths.value = std::max(kValueWidth, value);
    widths.unit = std::max(kUnitWidth, unit);
    widths.unitOffset = std::max(kUnitOffset, widths.valueOffset + widths.value + kUnitGap);
    // What the wide box lacks widens every value box, so that the units stay in line.
    const int lacking = std::max(0, wideValue - widths.WideValue());
    widths.value += lacking;
    widths.unitOffset += lacking;
    widths.columnPitch = std::max(kColumnPitch, widths.Row() + kColumnGap);
    return widths;
}

}  // namespace hk
