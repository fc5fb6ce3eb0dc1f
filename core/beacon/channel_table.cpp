#include "channel_table.h"

#include "display_text.h"

namespace hk {

std::string ChannelDisplayText(int channel, double value, std::string_view decimalSeparator) {
    if (kChannels[static_cast<std::size_t>(channel)].form == DisplayForm::Integer) {
        return IntegerText(value);
    }
    return TwoDecimalsText(value, decimalSeparator);
}

}  // namespace hk
