#pragma once

#include <array>
#include <string>
#include <string_view>

#include "beacon_record.h"

namespace hk {

enum class FieldReader { U16, S16, Temp12, U32, S32, Byte };
enum class DisplayForm { Integer, TwoDecimals };

using Conversion = double (*)(double x);

struct Channel {
    std::string_view caption;
    int offset;  // payload offset of the field's first byte
    FieldReader reader;
    Conversion convert;
    std::string_view unit;  // empty: the channel has no unit
    DisplayForm form;
};

int FieldWidth(FieldReader reader);

// The 102 housekeeping channels in beacon order; the index is the channel number everywhere.
extern const std::array<Channel, kChannelCount> kChannels;

// The text the grid shows for a channel's value, in the channel's display form.
std::string ChannelDisplayText(int channel, double value, std::string_view decimalSeparator);

}  // namespace hk
