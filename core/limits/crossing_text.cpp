/*
 * Builds the text reporting a value beyond a bound, printing the value with just enough decimals
 * to differ from the bound.
 */
#include "crossing_text.h"

#include <algorithm>

#include "channel_table.h"
#include "decimals_text.h"
#include "display_text.h"

namespace hk {

namespace {

// The decimals of the shortest text that reads back as the number.
int ShortestPlaces(double number) {
    // Counts the digits after the point of the shortest fixed-point text: 0.4999 gives 4, and 12
    // gives 0.
    const std::string text = ShortestFixedText(number, ".");
    const std::size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

}  // namespace

std::string CrossingText(int channel, double value, const LimitCheck& check,
                         std::string_view decimalSeparator) {
    const Channel& row = kChannels[static_cast<std::size_t>(channel)];
    // Integer channels show no decimals and all other forms show two. At exactly those places the
    // channel's own display text is used, so the message matches the grid.
    const int formPlaces = row.form == DisplayForm::Integer ? 0 : 2;
    const auto textAt = [&](double number, int places) {
        return places == formPlaces ? ChannelDisplayText(channel, number, decimalSeparator)
                                    : DecimalsText(number, places, decimalSeparator);
    };
    const int boundPlaces = std::max(formPlaces, ShortestPlaces(check.bound));
    // At the shortest digits of both, two different numbers always read differently.
    const int mostPlaces = std::max(ShortestPlaces(value), boundPlaces);
    int valuePlaces = formPlaces;
    // Adds decimals while the value and the bound still print the same. E.g. 0.4999 against 0.50:
    // at two places both read 0.50, at three both read 0.500, and at four 0.4999 differs from
    // 0.5000. Equal numbers skip the loop.
    while (value != check.bound && valuePlaces < mostPlaces &&
           textAt(value, valuePlaces) == textAt(check.bound, valuePlaces)) {
        ++valuePlaces;
    }
    const std::string unit = row.unit.empty() ? std::string() : ' ' + std::string(row.unit);
    // Only RedLow and YellowLow read as below; any other bound reads as above.
    const bool low = check.crossed == Bound::RedLow || check.crossed == Bound::YellowLow;
    return textAt(value, valuePlaces) + unit + (low ? " is below " : " is above ") +
           BoundName(check.crossed) + ' ' + textAt(check.bound, boundPlaces) + unit;
}

}  // namespace hk
