#include "statistics_csv.h"

#include "channel_table.h"
#include "display_text.h"
#include "output_target.h"

namespace hk {

std::string StatisticsCsvText(const ChannelStatistics& statistics) {
    std::string text = "channel;caption;unit;count;min;min_beacon;max;max_beacon;mean;last";
    text += kLineEnd;
    const auto number = [](double value) { return ShortestFixedText(value, "."); };
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const ChannelStatistic& values = statistics.Channel(channel);
        const Channel& row = kChannels[static_cast<std::size_t>(channel)];
        text += std::to_string(channel) + ';';
        text.append(row.caption).append(";").append(row.unit).append(";");
        text += std::to_string(values.Count());
        if (values.Count() == 0) {
            text += ";;;;;;";
        } else {
            text += ';' + number(values.Min()) + ';' + std::to_string(values.MinBeacon()) + ';' +
                    number(values.Max()) + ';' + std::to_string(values.MaxBeacon()) + ';' +
                    number(values.Mean()) + ';' + number(values.Last());
        }
        text += kLineEnd;
    }
    return text;
}

}  // namespace hk
