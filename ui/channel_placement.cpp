/*
 * Maps a channel number to its place on the value grid (a tab, a row and a column), turns that
 * place into the pixel position of its row, and gives the width a channel's value box takes.
 */
#include "channel_placement.h"

#include "channel_table.h"

namespace hk {

namespace {

constexpr int kSolarFirst = 36;
constexpr int kImuFirst = 72;
constexpr int kFirstRowTop = 32;
constexpr int kRowPitch = 16;
constexpr int kFirstColumnX = 8;
constexpr int kColumnPitch = 224;

}  // namespace

GridPlace PlaceOfChannel(int channel) {
    if (channel < kSolarFirst) {
        // Channels below 36 fill the first tab three to a row, left to right: channel 7 lands in
        // row 2, column 1.
        return {.tab = 0, .row = channel / 3, .column = channel % 3};
    }
    const int tab = channel < kImuFirst ? 1 : 2;
    const int within = channel - (tab == 1 ? kSolarFirst : kImuFirst);
    // The second and third tabs fill each column top to bottom before the next: channel 36 +
    // kGridRows starts column 1 in row 0.
    return {.tab = tab, .row = within % kGridRows, .column = within / kGridRows};
}

GridRowGeometry RowGeometry(GridPlace place) {
    return {.optionX = kFirstColumnX + kColumnPitch * place.column,
            .top = kFirstRowTop + kRowPitch * place.row};
}

int ValueWidth(int channel) {
    const Channel& shown = kChannels[static_cast<std::size_t>(channel)];
    const bool counter = shown.reader == FieldReader::U32 && shown.form == DisplayForm::Integer;
    return counter && shown.unit.empty() ? kWideValueWidth : kValueWidth;
}

}  // namespace hk
