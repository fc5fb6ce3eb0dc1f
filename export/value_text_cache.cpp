#include "value_text_cache.h"

#include <bit>

namespace hk {

namespace {

constexpr std::size_t kFirstSize = 256;
// 2 Ki texts a channel hold what most channels show in a pass and keep memory to a few MiB,
// so that all three outputs together stay well within the batch decoder's memory bound.
constexpr std::size_t kMostTexts = std::size_t{1} << 11;

// Fibonacci hashing: the top bits of the product depend on every bit of the value, which
// matters as calibrated values differ mostly in their upper bits.
std::size_t SlotOf(std::uint64_t bits, std::size_t size) {
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15u) >> (64 - std::countr_zero(size)));
}

}  // namespace

ValueTextCache::ValueTextCache(std::size_t channels, Formatter format)
    : format_(std::move(format)), tables_(channels) {}

ValueTextCache::Entry* ValueTextCache::Find(Table& table, std::uint64_t bits) {
    const std::size_t size = table.entries.size();
    for (std::size_t slot = SlotOf(bits, size);; slot = (slot + 1) & (size - 1)) {
        Entry& entry = table.entries[slot];
        if (entry.length == kEmpty || entry.bits == bits) {
            return &entry;
        }
    }
}

void ValueTextCache::Grow(Table& table) {
    std::vector<Entry> old = std::move(table.entries);
    table.entries.assign(old.empty() ? kFirstSize : 2 * old.size(), Entry{});
    for (const Entry& entry : old) {
        if (entry.length != kEmpty) {
            *Find(table, entry.bits) = entry;
        }
    }
}

void ValueTextCache::Append(std::string& out, std::size_t channel, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Table& table = tables_[channel];
    if (2 * (table.used + 1) > table.entries.size() && table.used < kMostTexts) {
        Grow(table);
    }
    Entry* entry = table.entries.empty() ? nullptr : Find(table, bits);
    if (entry && entry->length != kEmpty) {
        out.append(texts_, entry->offset, entry->length);
        return;
    }
    const std::string text = format_(channel, value);
    out += text;
    if (entry && table.used < kMostTexts && texts_.size() + text.size() < kEmpty) {
        *entry = Entry{.bits = bits,
                       .offset = static_cast<std::uint32_t>(texts_.size()),
                       .length = static_cast<std::uint32_t>(text.size())};
        texts_ += text;
        ++table.used;
    }
}

}  // namespace hk
