#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    void Append(std::string& out, std::size_t channel, double value);

  private:
    struct Entry {
        std::uint64_t bits = 0;
        std::uint32_t offset = 0;  // into texts_
        std::uint32_t length = kEmpty;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

    // An open-addressing table of one channel, grown by doubling while at most half full.
    struct Table {
        std::vector<Entry> entries;
        std::size_t used = 0;
    };

    Entry* Find(Table& table, std::uint64_t bits);
    void Grow(Table& table);

    Formatter format_;
    std::vector<Table> tables_;
    std::string texts_;
};

}  // namespace hk
