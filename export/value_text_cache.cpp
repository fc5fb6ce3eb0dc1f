#include "value_text_cache.h"

#include <bit>

namespace hk {

namespace {

constexpr std::size_t kFirstSize = 64;
// 1.5 Ki texts a channel hold what most channels show over many passes while keeping the
// tables to 64 KiB a channel, so that all outputs together stay well within the batch
// decoder's memory bound.
constexpr std::size_t kMostTexts = 1536;

}  // namespace

ValueTextCache::ValueTextCache(std::size_t channels, Formatter format)
    : format_(std::move(format)), tables_(channels) {
    // Never empty, so that finding needs no check; an empty slot ends every search.
    for (Table& table : tables_) {
        table.entries.assign(kFirstSize, Entry{});
    }
}

void ValueTextCache::Grow(Table& table) {
    std::vector<Entry> old = std::move(table.entries);
    table.entries.assign(2 * old.size(), Entry{});
    for (const Entry& entry : old) {
        if (entry.length != kEmpty) {
            *Find(table, entry.bits) = entry;
        }
    }
}

void ValueTextCache::AppendRare(TextBuffer& out, std::size_t channel, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Table& table = tables_[channel];
    const Entry& entry = *Find(table, bits);
    if (entry.length == kPooled) {
        std::uint32_t place[2];
        std::memcpy(place, entry.text, sizeof place);
        out.Append(std::string_view(pool_).substr(place[0], place[1]));
        return;
    }
    const std::string text = format_(channel, value);
    out.Append(text);
    if (table.used < kMostTexts) {
        Keep(table, bits, text);
    }
}

void ValueTextCache::Keep(Table& table, std::uint64_t bits, const std::string& text) {
    if (4 * (table.used + 1) > 3 * table.entries.size()) {
        Grow(table);
    }
    Entry& entry = *Find(table, bits);
    entry.bits = bits;
    if (text.size() <= kInline) {
        text.copy(entry.text, text.size());
        entry.length = static_cast<std::uint8_t>(text.size());
    } else if (pool_.size() + text.size() <= UINT32_MAX) {
        const std::uint32_t place[2] = {static_cast<std::uint32_t>(pool_.size()),
                                        static_cast<std::uint32_t>(text.size())};
        std::memcpy(entry.text, place, sizeof place);
        entry.length = kPooled;
        pool_ += text;
    } else {
        return;
    }
    ++table.used;
}

}  // namespace hk
