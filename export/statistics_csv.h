#pragma once

#include <string>

#include "channel_statistics.h"

namespace hk {

// The statistics as a CSV file: the header
// channel;caption;unit;count;min;min_beacon;max;max_beacon;mean;last, then one line per channel
// in channel order. Numbers are in the C locale's notation, the shortest that reads back as the
// same double, whatever the locale, as the file is meant for programs; a channel that saw no
// beacon leaves its numbers empty. Lines end in CR LF, as in the CSV file of the beacons.
std::string StatisticsCsvText(const ChannelStatistics& statistics);

}  // namespace hk
