/*
 * Builds, for the two-decimal 16-bit channels whose calibration gives long digits, one table per
 * calibration holding each raw word's calibrated value and its text. Channels are grouped by their
 * reader and conversion, so channels that share a calibration share one table. Only the
 * kMostTables groups with the most channels get a table, ties kept in channel order by the stable
 * sort.
 */
#include "field_value_texts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "short_decimal.h"

namespace hk {

namespace {

// Two tables of 2 MiB for each output that uses them keep every output together well within
// the batch decoder's memory bound.
constexpr std::size_t kMostTables = 2;

// Reads a word as the field's reader does. For example, a Temp12 word of 4095 gives -1. Other
// readers give 0, but IsSixteenBits keeps them out.
double ReadWord(FieldReader reader, std::uint32_t word) {
    switch (reader) {
        case FieldReader::U16:
            return word;
        case FieldReader::S16:
            return static_cast<std::int16_t>(word);
        case FieldReader::Temp12:
            return word < 2048 ? word : static_cast<double>(word) - 4096;
        default:
            return 0;
    }
}

bool IsSixteenBits(FieldReader reader) {
    return reader == FieldReader::U16 || reader == FieldReader::S16 ||
           reader == FieldReader::Temp12;
}

// A calibration whose values are short decimals is written faster than it is found.
bool HasLongDigits(Conversion convert) {
    // Four sample words are probed; one value without a short exact decimal is enough. A value of
    // zero also counts, since ShortDecimalOf rejects it.
    for (const double raw : {1.0, 3.0, 7.0, 1001.0}) {
        if (!ShortDecimalOf(std::fabs(convert(raw)))) {
            return true;
        }
    }
    return false;
}

}  // namespace

FieldValueTexts::FieldValueTexts(const PutText& put) {
    using Calibration = std::pair<FieldReader, Conversion>;
    std::map<Calibration, std::vector<std::size_t>> channelsOf;
    for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
        const Channel& row = kChannels[channel];
        if (row.form == DisplayForm::TwoDecimals && IsSixteenBits(row.reader) &&
            HasLongDigits(row.convert)) {
            channelsOf[{row.reader, row.convert}].push_back(channel);
        }
    }
    std::vector<std::pair<Calibration, std::vector<std::size_t>>> most(channelsOf.begin(),
                                                                       channelsOf.end());
    std::stable_sort(most.begin(), most.end(), [](const auto& a, const auto& b) {
        return a.second.size() > b.second.size();
    });
    most.resize(std::min(most.size(), kMostTables));
    char text[400];
    for (const auto& [calibration, channels] : most) {
        auto table = std::make_unique<Table>();
        table->entries.resize(std::size_t{1} << 16);
        for (std::uint32_t word = 0; word < table->entries.size(); ++word) {
            Entry& entry = table->entries[word];
            // As the decoder makes it: no negative zero.
            entry.value = calibration.second(ReadWord(calibration.first, word)) + 0.0;
            // A text longer than kInline is not stored; its entry keeps length 0xFF, so Append
            // returns false and the value is formatted as usual.
            const auto length = static_cast<std::size_t>(put(text, entry.value) - text);
            if (length <= kInline) {
                std::memcpy(entry.text, text, length);
                entry.length = static_cast<std::uint8_t>(length);
            }
        }
        for (const std::size_t channel : channels) {
            // tables_ owns the table through a unique_ptr, so this address stays valid as tables_
            // grows.
            tableOf_[channel] = table.get();
        }
        tables_.push_back(std::move(table));
    }
}

}  // namespace hk
