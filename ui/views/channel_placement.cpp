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
constexpr int kColumnPitch = 224;

}  // namespace

GridPlace PlaceOfChannel(int channel) { return kChannels[static_cast<std::size_t>(channel)].place; }

GridRowGeometry RowGeometry(GridPlace place) {
    return {.optionX = kFirstColumnX + kColumnPitch * place.column,
            .top = kFirstRowTop + kRowPitch * place.row};
}

int ChannelSteppedInGrid(int channel, int step) {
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
    return order[static_cast<std::size_t>(std::clamp(index, 0, kChannelCount - 1))];
}

int ValueWidth(int channel) {
    const Channel& shown = kChannels[static_cast<std::size_t>(channel)];
    const bool counter = shown.reader == FieldReader::U32 && shown.form == DisplayForm::Integer;
    return counter && shown.unit.empty() ? kWideValueWidth : kValueWidth;
}

}  // namespace hk
