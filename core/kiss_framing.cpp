/*
 * Turns KISS frame bytes between their escaped and plain forms and helps KissDeframer gather
 * frames. Unescape and ContentOf undo FESC pairs, and AppendEscaped adds them. Collect keeps a
 * frame's bytes up to kMaxRaw and flags the rest, and PastFendRun skips a run of FEND delimiters.
 */
#include "kiss_framing.h"

#include <algorithm>
#include <cstring>

namespace hk {

void Unescape(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& content) {
    // Fast path: with no FESC in the frame there is nothing to undo, so the bytes are copied as
    // they are. An empty frame gives empty content.
    if (raw.empty() || std::memchr(raw.data(), kFesc, raw.size()) == nullptr) {
        content.assign(raw.begin(), raw.end());
        return;
    }
    content.clear();
    content.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::uint8_t byte = raw[i];
        // Only FESC TFEND and FESC TFESC form pairs; a FESC that is the frame's last byte falls
        // through and is kept.
        if (byte == kFesc && i + 1 < raw.size()) {
            const std::uint8_t next = raw[i + 1];
            if (next == kTfend || next == kTfesc) {
                content.push_back(next == kTfend ? kFend : kFesc);
                ++i;
                continue;
            }
        }
        // A FESC without a partner is kept as it is and the next byte is read on its own:
        // loggers that do not escape their time stamps still read back unchanged.
        content.push_back(byte);
    }
}

std::span<const std::uint8_t> ContentOf(std::span<const std::uint8_t> raw,
                                        std::vector<std::uint8_t>& scratch) {
    // Returns the raw span itself when there is no escape, so most frames are not copied.
    // Otherwise the result points into scratch and holds only until scratch next changes.
    if (std::memchr(raw.data(), kFesc, raw.size()) == nullptr) {
        return raw;
    }
    Unescape(raw, scratch);
    return scratch;
}

void AppendEscaped(std::span<const std::uint8_t> content, std::vector<std::uint8_t>& out) {
    for (const std::uint8_t byte : content) {
        if (byte == kFend) {
            out.insert(out.end(), {kFesc, kTfend});
        } else if (byte == kFesc) {
            out.insert(out.end(), {kFesc, kTfesc});
        } else {
            out.push_back(byte);
        }
    }
}

void KissDeframer::Collect(const std::uint8_t* begin, const std::uint8_t* end) {
    // Room left below kMaxRaw; bytes beyond it are dropped and only overflowed_ records that the
    // frame was longer. E.g. 10 bytes with room 4 keeps 4 and sets the flag.
    const std::size_t room = kMaxRaw - raw_.size();
    const auto count = static_cast<std::size_t>(end - begin);
    raw_.insert(raw_.end(), begin, begin + std::min(room, count));
    if (count > room) {
        overflowed_ = true;
    }
}

const std::uint8_t* KissDeframer::PastFendRun(const std::uint8_t* at, const std::uint8_t* end) {
    // Multiplying by 0x0101010101010101 repeats the FEND byte in all eight bytes, so one 64-bit
    // compare tests eight bytes at once; memcpy reads them at any alignment.
    constexpr std::uint64_t kEightFends = 0x0101010101010101ULL * kFend;
    for (std::uint64_t eight; end - at >= 8; at += 8) {
        std::memcpy(&eight, at, 8);
        if (eight != kEightFends) {
            break;
        }
    }
    // The byte-wise loop finishes the run inside the block that broke off, or in a tail shorter
    // than eight bytes; the result is the first non-FEND byte, or end.
    while (at < end && *at == kFend) {
        ++at;
    }
    return at;
}

}  // namespace hk
