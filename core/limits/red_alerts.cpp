/*
 * Parses a beacon's receive-time stamp and raises a red alert the first time each channel of a
 * known spacecraft crosses a red bound within a pass. Add finds the spacecraft from the beacon's
 * address and asks PassOf for its pass, which restarts when the stamp is more than kPassGap after
 * the previous one. Each channel it reports is marked in that pass's bitset, so it is not reported
 * again until the pass restarts or Reset is called.
 */
#include "red_alerts.h"

#include "beacon_decoder.h"
#include "crossing_text.h"
#include "digit_pattern.h"

namespace hk {

namespace {

// Reads length decimal digits starting at at; the caller has checked the digit pattern first, so
// each character is a digit.
int Number(const std::string& text, std::size_t at, std::size_t length) {
    int number = 0;
    for (std::size_t i = at; i < at + length; ++i) {
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

// Maps the sender's name to its index in kSpacecraft; an unknown address, or a name not in the
// table, gives nothing.
std::optional<std::size_t> SpacecraftIndex(const BeaconRecord& record) {
    const char* name = SpacecraftName(record.Address);
    for (std::size_t i = 0; name != nullptr && i < kSpacecraft.size(); ++i) {
        if (std::string_view(kSpacecraft[i].name) == name) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::chrono::sys_seconds> ReceiveTime(const std::string& rxText) {
    using namespace std::chrono;
    if (!StartsWithDigitPattern(rxText, kStampPattern)) {
        return std::nullopt;
    }
    // The fields sit at fixed offsets of "yyyy-MM-dd HH:mm:ss": year at 0, month at 5, day at 8,
    // hour at 11, minute at 14, second at 17.
    const year_month_day date{year{Number(rxText, 0, 4)},
                              month{static_cast<unsigned>(Number(rxText, 5, 2))},
                              day{static_cast<unsigned>(Number(rxText, 8, 2))}};
    const int hour = Number(rxText, 11, 2);
    const int minute = Number(rxText, 14, 2);
    const int second = Number(rxText, 17, 2);
    // A leap second (:60) is a time of the minute's end.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    return sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
}

RedAlertTracker::Pass& RedAlertTracker::PassOf(std::size_t spacecraft,
                                               std::optional<std::chrono::sys_seconds> received) {
    Pass& pass = passes_[spacecraft];
    // A beacon without a stamp neither ends nor restarts the pass, and lastReceived keeps the
    // earlier time.
    if (!received) {
        pass.begun = true;
        return pass;
    }
    // The gap must exceed kPassGap, so exactly 15 minutes stays in the pass, and an earlier time
    // gives a negative gap that keeps it too. Resetting the pass clears alerted, so every channel
    // can alert again.
    if (pass.lastReceived && *received - *pass.lastReceived > kPassGap) {
        pass = {};
    }
    pass.begun = true;
    pass.lastReceived = received;
    return pass;
}

std::vector<RedAlert> RedAlertTracker::Add(const BeaconRecord& record, std::uint64_t beacon) {
    std::vector<RedAlert> alerts;
    const std::optional<std::size_t> spacecraft = SpacecraftIndex(record);
    if (!spacecraft) {
        return alerts;
    }
    Pass& pass = PassOf(*spacecraft, ReceiveTime(record.RxText));
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        const double value = record.Values[index];
        const LimitCheck check = CheckValue(limits_.For(channel), value);
        // Only red crossings alert, and each channel at most once per pass; yellow crossings and
        // repeats are skipped.
        if (check.level != LimitLevel::Red || pass.alerted[index]) {
            continue;
        }
        pass.alerted[index] = true;
        // rxTime takes the stamp's leading characters only when they parse as a time; otherwise it
        // stays empty.
        const bool stamped = ReceiveTime(record.RxText).has_value();
        alerts.push_back(
            {.spacecraft = kSpacecraft[*spacecraft].name,
             .channel = channel,
             .caption = std::string(kChannels[index].caption),
             .value = value,
             .valueText = ChannelDisplayText(channel, value, decimalSeparator_),
             .bound = check.crossed,
             .crossing = CrossingText(channel, value, check, decimalSeparator_),
             .beacon = beacon,
             .rxTime = stamped ? record.RxText.substr(0, kStampPattern.size()) : std::string()});
    }
    return alerts;
}

}  // namespace hk
