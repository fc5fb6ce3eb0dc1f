/*
 * Fills the captions and units of every channel from the channel table, and the value texts
 * through ChannelDisplayText only when a beacon is given; with null they stay empty.
 */
#include "grid_texts.h"

#include "channel_table.h"
#include "display_text.h"

namespace hk {

GridTexts TableGridTexts(const BeaconRecord* onView, std::string_view decimalSeparator) {
    GridTexts grid;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const auto i = static_cast<std::size_t>(channel);
        grid.captions[i] = kChannels[i].caption;
        grid.units[i] = kChannels[i].unit;
        if (onView) {
            grid.values[i] = ChannelDisplayText(channel, onView->Values[i], decimalSeparator);
        }
    }
    return grid;
}

}  // namespace hk
