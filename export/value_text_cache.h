#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "text_buffer.h"

namespace hk {

// Texts of values already written, kept per channel: telemetry repeats its values from beacon
// to beacon, and finding a text again costs far less than formatting the double anew. A value
// is found by its exact bits, so the text is always the one the formatter gives. Memory stays
// bounded: past a set number of texts per channel, further values are formatted each time.
class ValueTextCache {
  public:
    using Formatter = std::function<std::string(std::size_t channel, double value)>;

    ValueTextCache(std::size_t channels, Formatter format);

    // Appends the text of a channel's value to out.
    void Append(TextBuffer& out, std::size_t channel, double value) {
        Table& table = tables_[channel];
        const Entry& entry = *Find(table, std::bit_cast<std::uint64_t>(value));
        if (entry.length <= kInline) {
            // A fixed-size copy is a couple of moves; the bytes past the text are overwritten
            // by what follows.
            char* at = out.Room(kInline);
            std::memcpy(at, entry.text, kInline);
            out.EndAt(at + entry.length);
        } else {
            AppendRare(out, channel, value);
        }
    }

  private:
    // The text lives in the entry itself, so a value found costs one cache line; the few
    // longer texts go to a shared pool.
    static constexpr std::size_t kInline = 23;
    static constexpr std::uint8_t kEmpty = 0xFF;
    static constexpr std::uint8_t kPooled = 0xFE;
    struct Entry {
        std::uint64_t bits = 0;
        char text[kInline] = {};
        std::uint8_t length = kEmpty;
    };
    static_assert(sizeof(Entry) == 32);

    // An open-addressing table of one channel, grown by doubling while at most 3/4 full.
    struct Table {
        std::vector<Entry> entries;
        std::size_t used = 0;
    };

    static Entry* Find(Table& table, std::uint64_t bits) {
        const std::size_t size = table.entries.size();
        // Fibonacci hashing: the top bits of the product depend on every bit of the value,
        // which matters as calibrated values differ mostly in their upper bits.
        const int shift = 64 - std::countr_zero(size);
        for (std::size_t slot = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15u) >> shift);;
             slot = (slot + 1) & (size - 1)) {
            Entry& entry = table.entries[slot];
            if (entry.length == kEmpty || entry.bits == bits) {
                return &entry;
            }
        }
    }

    // A pooled text, or a value not kept yet.
    void AppendRare(TextBuffer& out, std::size_t channel, double value);
    void Keep(Table& table, std::uint64_t bits, const std::string& text);
    void Grow(Table& table);

    Formatter format_;
    std::vector<Table> tables_;
    std::string pool_;
};

}  // namespace hk
