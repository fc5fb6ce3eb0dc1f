#include "field_value_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "beacon_decoder.h"
#include "display_text.h"
#include "json_number.h"

namespace hk {
namespace {

struct Formatter {
    const char* name;
    FieldValueTexts::PutText put;
};

std::vector<Formatter> Formatters() {
    return {
        {"csv .", [](char* out, double value) { return PutShortestFixedText(out, value, '.'); }},
        {"csv ,", [](char* out, double value) { return PutShortestFixedText(out, value, ','); }},
        {"json", [](char* out, double value) { return PutJsonNumber(out, value + 0.0); }},
    };
}

std::string Direct(const FieldValueTexts::PutText& put, double value) {
    char text[400];
    return std::string(text, put(text, value));
}

// Every 16-bit field of the payload holds the same word, decoded as the decoder does.
BeaconRecord BeaconOfWord(std::uint32_t word) {
    std::array<std::uint8_t, kBeaconPayloadLength> payload{};
    for (std::size_t at = 22; at + 1 < 192; at += 2) {
        payload[at] = static_cast<std::uint8_t>(word >> 8);
        payload[at + 1] = static_cast<std::uint8_t>(word);
    }
    BeaconRecord record;
    record.Payload = payload;
    DecodeBeaconChannels(payload, record);
    return record;
}

// Every word of every channel a table holds gives the formatter's own text; a channel without
// a table is never answered.
TEST(FieldValueTexts, EveryWordGivesTheFormattersText) {
    for (const Formatter& formatter : Formatters()) {
        const FieldValueTexts texts(formatter.put);
        std::vector<std::uint32_t> found(kChannels.size(), 0);
        for (std::uint32_t word = 0; word < 65536; ++word) {
            const BeaconRecord record = BeaconOfWord(word);
            for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
                TextBuffer out;
                if (texts.Append(out, channel, record)) {
                    ++found[channel];
                    ASSERT_EQ(out.View(), Direct(formatter.put, record.Values[channel]))
                        << formatter.name << " channel " << channel << " word " << word;
                }
            }
        }
        std::size_t tabled = 0;
        for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
            EXPECT_TRUE(found[channel] == 0 || found[channel] == 65536)
                << formatter.name << " channel " << channel << ": " << found[channel];
            tabled += found[channel] > 0 ? 1 : 0;
        }
        // The magnetometers at least.
        EXPECT_GE(tabled, 12u) << formatter.name;
    }
}

// A value that is not the calibrated word of the beacon's own payload is left to the caller.
TEST(FieldValueTexts, AValueNotFromTheBeaconsOwnFieldIsNotFound) {
    const FieldValueTexts texts(Formatters()[0].put);
    const std::size_t magnetometer = ChannelCaptioned("SP1 Mag X");
    BeaconRecord record = BeaconOfWord(1234);
    TextBuffer out;
    ASSERT_TRUE(texts.Append(out, magnetometer, record));
    for (const double other : {0.0, -0.0, 1235 / 6842.0, std::nextafter(1234 / 6842.0, 1.0)}) {
        record.Values[magnetometer] = other;
        out.Clear();
        EXPECT_FALSE(texts.Append(out, magnetometer, record)) << other;
        EXPECT_EQ(out.View(), "");
    }
}

}  // namespace
}  // namespace hk
