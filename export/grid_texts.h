#pragma once

#include <array>
#include <string>
#include <string_view>

#include "beacon_record.h"

namespace hk {

using ChannelCaptions = std::array<std::string, kChannelCount>;

// The texts of the channel grid, index = channel: what the TLM report's table copies and
// whose captions head the CSV file.
struct GridTexts {
    ChannelCaptions captions;
    std::array<std::string, kChannelCount> values;
    std::array<std::string, kChannelCount> units;
};

// The grid as the window shows it with the given beacon on view: the channel table's captions
// and units and the beacon's display texts, or empty value texts when none is on view.
GridTexts TableGridTexts(const BeaconRecord* onView, std::string_view decimalSeparator);

}  // namespace hk
