/*
 * Unescapes raw KISS frame bytes, escapes and wraps content into frames for writing, and holds
 * KissDeframer's out-of-line helpers: Collect bounds what a frame keeps, and PastFendRun skips
 * runs of FEND. Unescape, ContentOf and DeframedContent may return a span into the caller's
 * scratch vector, which stays valid only until scratch changes.
 */
#include "kiss_framing.h"

#include <algorithm>
#include <cstring>

namespace hk {

void Unescape(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& content) {
    content.clear();
    content.reserve(raw.size());
    const std::uint8_t* at = raw.data();
    const std::uint8_t* const end = at + raw.size();
    while (at < end) {
        // The bytes up to the next FESC are taken as they are, in one copy.
        const auto* fesc = static_cast<const std::uint8_t*>(
            std::memchr(at, kFesc, static_cast<std::size_t>(end - at)));
        content.insert(content.end(), at, fesc ? fesc : end);
        if (!fesc) {
            return;
        }
        // FESC TFEND gives FEND and FESC TFESC gives FESC; for example, raw DB DC 41 unescapes to
        // C0 41. A FESC as the last byte falls to the else branch.
        if (fesc + 1 < end && (fesc[1] == kTfend || fesc[1] == kTfesc)) {
            content.push_back(fesc[1] == kTfend ? kFend : kFesc);
            at = fesc + 2;
        } else {
            // A FESC without a partner is kept as it is and the next byte is read on its own:
            // loggers that do not escape their time stamps still read back unchanged.
            content.push_back(kFesc);
            at = fesc + 1;
        }
    }
}

std::span<const std::uint8_t> ContentOf(std::span<const std::uint8_t> raw,
                                        std::vector<std::uint8_t>& scratch) {
    if (std::memchr(raw.data(), kFesc, raw.size()) == nullptr) {
        return raw;
    }
    Unescape(raw, scratch);
    return scratch;
}

std::span<const std::uint8_t> DeframedContent(std::span<const std::uint8_t> raw, bool overflowed,
                                              std::vector<std::uint8_t>& scratch) {
    if (!overflowed) {
        return ContentOf(raw, scratch);
    }
    Unescape(raw, scratch);
    // Padding to kMaxFrameContent + 1 keeps an overflowed frame too long to examine, even when
    // escapes shrank the kept part. For example, 65534 kept bytes that are all escape pairs
    // unescape to 32767 and are padded with zeros to 32768.
    scratch.resize(std::max(scratch.size(), kMaxFrameContent + 1));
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

void AppendFrame(std::span<const std::uint8_t> content, std::vector<std::uint8_t>& out) {
    out.push_back(kFend);
    AppendEscaped(content, out);
    out.push_back(kFend);
}

void AppendDataFrame(std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out) {
    const std::uint8_t command = 0x00;
    out.push_back(kFend);
    AppendEscaped(std::span(&command, 1), out);
    AppendEscaped(payload, out);
    out.push_back(kFend);
}

void KissDeframer::Collect(const std::uint8_t* begin, const std::uint8_t* end) {
    const std::size_t room = kMaxRaw - raw_.size();
    const auto count = static_cast<std::size_t>(end - begin);
    // room may be zero. Bytes beyond kMaxRaw are dropped and only overflowed_ records it; for
    // example, with 65530 kept and 10 offered, 4 are kept.
    raw_.insert(raw_.end(), begin, begin + std::min(room, count));
    if (count > room) {
        overflowed_ = true;
    }
}

const std::uint8_t* KissDeframer::PastFendRun(const std::uint8_t* at, const std::uint8_t* end) {
    // Every byte of kEightFends is FEND, so one 64-bit compare checks eight bytes, and memcpy
    // avoids an unaligned read. The byte loop below finishes a run shorter than eight or one
    // broken by another byte.
    constexpr std::uint64_t kEightFends = 0x0101010101010101ULL * kFend;
    for (std::uint64_t eight; end - at >= 8; at += 8) {
        std::memcpy(&eight, at, 8);
        if (eight != kEightFends) {
            break;
        }
    }
    while (at < end && *at == kFend) {
        ++at;
    }
    return at;
}

}  // namespace hk
