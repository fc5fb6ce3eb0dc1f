#pragma once

#include <string>

#include "sender_statistics.h"

namespace hk {

// The statistics as a CSV file: the header
// channel;caption;unit;count;min;min_beacon;max;max_beacon;mean;last;spacecraft, then a block of
// one line per channel, in channel order, for each sender group that sent a beacon: PERIVANE,
// VELMORRA (the names of the JSON lines), then OTHER for every other sender. The spacecraft
// comes last so that the columns before it keep their places. Numbers are in the C locale's
// notation, the shortest that reads back as the same double, whatever the locale, as the file
// is meant for programs; beacon numbers count all beacons read. Lines end in CR LF, as in the
// CSV file of the beacons.
std::string StatisticsCsvText(const SenderStatistics& statistics);

}  // namespace hk
