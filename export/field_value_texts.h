#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "beacon_record.h"
#include "channel_table.h"
#include "text_buffer.h"

namespace hk {

// The texts of every value of the channels whose calibration gives long digits (a division by
// 6842, a rate of 0.00875 a count): the values that cannot be written from a short exact
// decimal and take a full shortest-digits search each. The text of each of the 65536 words of
// such a 16-bit field is made once and found again by the word in the beacon's own payload.
// Only the calibrations shared by the most channels get a table, 2 MiB each.
class FieldValueTexts {
  public:
    // Writes a value's text at out, which has room for 400 bytes; returns its end.
    using PutText = std::function<char*(char* out, double value)>;

    explicit FieldValueTexts(const PutText& put);

    // Appends the text of the channel's value when a table holds it: the channel has one and
    // the value is the calibrated word of the beacon's own payload, bit for bit. Returns
    // whether it did.
    bool Append(TextBuffer& out, std::size_t channel, const BeaconRecord& record) const {
        const Table* table = tableOf_[channel];
        if (!table) {
            return false;
        }
        const auto offset = static_cast<std::size_t>(kChannels[channel].offset);
        const auto word =
            static_cast<std::size_t>(record.Payload[offset] << 8 | record.Payload[offset + 1]);
        const Entry& entry = table->entries[word];
        if (entry.length > kInline || std::bit_cast<std::uint64_t>(entry.value) !=
                                          std::bit_cast<std::uint64_t>(record.Values[channel])) {
            return false;
        }
        // A fixed-size copy; the bytes past the text are overwritten by what follows.
        char* at = out.Room(kInline);
        std::memcpy(at, entry.text, kInline);
        out.EndAt(at + entry.length);
        return true;
    }

  private:
    static constexpr std::size_t kInline = 23;
    struct Entry {
        double value = 0;
        char text[kInline] = {};
        std::uint8_t length = 0xFF;  // above kInline: no text held
    };
    static_assert(sizeof(Entry) == 32);
    struct Table {
        std::vector<Entry> entries;  // by the field's word
    };

    std::vector<std::unique_ptr<Table>> tables_;
    std::array<const Table*, kChannels.size()> tableOf_{};
};

}  // namespace hk
