/*
 * Stores a non-decreasing sequence as one whole number every 64 entries plus differences in
 * seven-bit groups, where a set high bit means more groups follow. operator[] starts at its
 * block's anchor and adds the decoded differences up to the entry asked for.
 */
#include "increasing_numbers.h"

namespace hk {

void IncreasingNumbers::push_back(std::uint64_t number) {
    if (count_ % kWholeEvery == 0) {
        anchors_.push_back({.number = number, .differences = bytes_.size()});
    } else {
        // Example: a difference of 300 is written as 0xAC, then 0x02.
        std::uint64_t difference = number - last_;
        while (difference >= 0x80) {
            bytes_.push_back(static_cast<std::uint8_t>(difference | 0x80));
            difference >>= 7;
        }
        bytes_.push_back(static_cast<std::uint8_t>(difference));
    }
    last_ = number;
    ++count_;
}

std::uint64_t IncreasingNumbers::operator[](std::size_t i) const {
    // at() throws std::out_of_range for an index past the last anchor.
    const Anchor& anchor = anchors_.at(i / kWholeEvery);
    std::uint64_t number = anchor.number;
    std::size_t at = anchor.differences;
    for (std::size_t step = 0; step < i % kWholeEvery; ++step) {
        std::uint64_t difference = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = bytes_[at++];
            difference |= std::uint64_t{byte & 0x7Fu} << shift;
            if (byte < 0x80) {
                break;
            }
        }
        number += difference;
    }
    return number;
}

}  // namespace hk
