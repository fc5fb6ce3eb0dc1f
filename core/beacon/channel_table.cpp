/*
 * Formats a channel value for the grid according to the channel's display form, and gives the
 * texts of its calibrated field extremes.
 */
#include "channel_table.h"

#include "display_text.h"

namespace hk {

std::string ChannelDisplayText(int channel, double value, std::string_view decimalSeparator) {
    if (kChannels[static_cast<std::size_t>(channel)].form == DisplayForm::Integer) {
        return IntegerText(value);
    }
    return TwoDecimalsText(value, decimalSeparator);
}

std::array<std::string, 2> ChannelExtremeTexts(int channel, std::string_view decimalSeparator) {
    const Channel& row = kChannels[static_cast<std::size_t>(channel)];
    // Both ends of the reader's range go through the channel's own calibration.
    const FieldRange range = RangeOf(row.reader);
    return {ChannelDisplayText(channel, row.convert(range.lowest), decimalSeparator),
            ChannelDisplayText(channel, row.convert(range.highest), decimalSeparator)};
}

}  // namespace hk
