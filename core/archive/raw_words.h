#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "channel_table.h"

namespace hk::archive {

// SQLite keeps a beacon's channel fields as they came, eight payload bytes to an integer, and
// computes each channel's engineering value from them when it is read: a row then costs a
// quarter of the values to write, and a plain query still names every channel by its caption.

// The payload bytes the raw words cover: from the first channel field to the end of the last.
inline constexpr int kFirstWordByte = [] {
    int first = kChannels[0].offset;
    for (const Channel& channel : kChannels) {
        first = std::min(first, channel.offset);
    }
    return first;
}();
inline constexpr int kEndWordByte = [] {
    int end = 0;
    for (const Channel& channel : kChannels) {
        end = std::max(end, channel.offset + FieldWidth(channel.reader));
    }
    return end;
}();
inline constexpr int kRawWordCount = (kEndWordByte - kFirstWordByte + 7) / 8;

using RawWords = std::array<std::int64_t, kRawWordCount>;

// The payload's bytes from kFirstWordByte on, big-endian eight to a word (two's complement);
// bytes beyond the payload count as zero.
void PackRawWords(std::span<const std::uint8_t> payload, RawWords& words);

// Raw word `index` of a payload alone, as PackRawWords makes it.
std::int64_t RawWordOf(std::span<const std::uint8_t> payload, int index);

// The column of raw word `index`, as SQL names it.
std::string RawWordColumn(int index);

// SQL that gives raw word `index` of the column `frame`, through the function that the SQLite
// store adds to each of its connections (see AddRawWordFunction): what the values that older
// archives kept are made again from.
std::string RawWordOfFrameSql(int index);
inline constexpr const char* kRawWordFunction = "hk_raw_word";

// An SQL expression of the raw word columns that gives the channel's value exactly as the
// decoder computes it: the same field, the same sign, the same calibration in the same order.
std::string ChannelValueSql(int channel);

}  // namespace hk::archive
