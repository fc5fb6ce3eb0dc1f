/*
 * Builds the statistics CSV text in one string: a header line, then, for each sender group with at
 * least one beacon, one line per channel holding the number, caption, unit, count, minimum and its
 * beacon, maximum and its beacon, mean, last value and group name, separated by semicolons.
 */
#include "statistics_csv.h"

#include "channel_table.h"
#include "display_text.h"
#include "output_target.h"

namespace hk {

namespace {

const char* GroupName(int group) {
    // kOtherSenders is checked first because it is not an index into kSpacecraft; any other group
    // is used as one.
    return group == kOtherSenders ? "OTHER" : kSpacecraft[static_cast<std::size_t>(group)].name;
}

void AppendBlock(std::string& text, const ChannelStatistics& statistics, const char* group) {
    // The "." is passed as the decimal point, so numbers read the same whatever the locale.
    const auto number = [](double value) { return ShortestFixedText(value, "."); };
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const ChannelStatistic& values = statistics.Channel(channel);
        const Channel& row = kChannels[static_cast<std::size_t>(channel)];
        text += std::to_string(channel) + ';';
        text.append(row.caption).append(";").append(row.unit).append(";");
        text += std::to_string(values.Count()) + ';' + number(values.Min()) + ';' +
                std::to_string(values.MinBeacon()) + ';' + number(values.Max()) + ';' +
                std::to_string(values.MaxBeacon()) + ';' + number(values.Mean()) + ';' +
                number(values.Last()) + ';' + group;
        text += kLineEnd;
    }
}

}  // namespace

std::string StatisticsCsvText(const SenderStatistics& statistics) {
    std::string text =
        "channel;caption;unit;count;min;min_beacon;max;max_beacon;mean;last;spacecraft";
    text += kLineEnd;
    for (int group = 0; group < kSenderGroups; ++group) {
        // Every channel of a beacon has a value, so a group either has all or nothing.
        if (statistics.Of(group).BeaconCount() > 0) {
            AppendBlock(text, statistics.Of(group), GroupName(group));
        }
    }
    return text;
}

}  // namespace hk
