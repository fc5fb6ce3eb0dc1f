#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace hk {

inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;

// The most content bytes a frame may have to be examined (its length is a 16-bit count).
inline constexpr std::size_t kMaxFrameContent = 32767;

// Replaces content with the unescaped form of raw frame bytes.
void Unescape(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& content);

// The unescaped form of raw frame bytes: the raw bytes themselves when they hold no FESC (most
// frames), else their unescaped copy in scratch.
std::span<const std::uint8_t> ContentOf(std::span<const std::uint8_t> raw,
                                        std::vector<std::uint8_t>& scratch);

// The content of a frame as KissDeframer hands it over: ContentOf its raw bytes, and for a frame
// whose bytes were dropped (overflowed) a content still recognisably too long to examine, even
// when escapes shortened the part kept.
std::span<const std::uint8_t> DeframedContent(std::span<const std::uint8_t> raw, bool overflowed,
                                              std::vector<std::uint8_t>& scratch);

// Appends content to out with FEND and FESC escaped (no delimiters).
void AppendEscaped(std::span<const std::uint8_t> content, std::vector<std::uint8_t>& out);

// Appends one whole frame to out: FEND, content escaped, FEND. Every frame this program writes
// (a recorded log, an archive's beacons given back as a log, generated logs) is made here.
void AppendFrame(std::span<const std::uint8_t> content, std::vector<std::uint8_t>& out);

// Appends a data frame of port 0 (command byte 0x00) around payload, as loggers write both
// stamps and received frames.
void AppendDataFrame(std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);

// Splits a byte stream into raw (still escaped) frames by the usual KISS receive rule:
// bytes before the first FEND are noise, every later FEND ends one frame and starts the next,
// and empty frames are skipped. A frame keeps at most kMaxRaw bytes, so memory stays bounded
// whatever the stream holds; `overflowed` tells that bytes were dropped.
class KissDeframer {
  public:
    // Twice the content limit: a raw frame beyond it cannot unescape to an acceptable length.
    static constexpr std::size_t kMaxRaw = 2 * kMaxFrameContent;

    template <typename OnFrame>
    void Feed(std::span<const std::uint8_t> bytes, OnFrame&& onFrame);

    // Where the frame being handed over begins in the stream (its first byte after the FEND):
    // valid inside onFrame.
    std::uint64_t FrameStart() const { return frameStart_; }

    // Hands over a frame that the end of the stream cut off.
    template <typename OnFrame>
    void Finish(OnFrame&& onFrame) {
        Emit(onFrame);
        inFrame_ = false;
    }

  private:
    template <typename OnFrame>
    void Emit(OnFrame& onFrame) {
        if (inFrame_ && (!raw_.empty() || overflowed_)) {
            onFrame(std::span<const std::uint8_t>(raw_), overflowed_);
        }
        raw_.clear();
        overflowed_ = false;
    }

    void Collect(const std::uint8_t* begin, const std::uint8_t* end);
    // The FENDs of a run only begin empty frames: passed over eight at a time.
    static const std::uint8_t* PastFendRun(const std::uint8_t* at, const std::uint8_t* end);

    bool inFrame_ = false;
    bool overflowed_ = false;
    std::vector<std::uint8_t> raw_;
    std::uint64_t fed_ = 0;  // bytes fed before the current call
    std::uint64_t frameStart_ = 0;
};

template <typename OnFrame>
void KissDeframer::Feed(std::span<const std::uint8_t> bytes, OnFrame&& onFrame) {
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const end = at + bytes.size();
    const std::uint64_t base = fed_;
    fed_ += bytes.size();
    while (at < end) {
        const auto* fend = static_cast<const std::uint8_t*>(
            std::memchr(at, kFend, static_cast<std::size_t>(end - at)));
        if (!fend) {
            if (inFrame_) {
                Collect(at, end);
            }
            return;
        }
        if (inFrame_ && raw_.empty() && !overflowed_) {
            // A frame that lies whole in these bytes is handed over where it is, uncopied.
            const auto length = static_cast<std::size_t>(fend - at);
            if (length > 0) {
                onFrame(std::span<const std::uint8_t>(at, std::min(length, kMaxRaw)),
                        length > kMaxRaw);
            }
        } else {
            if (inFrame_) {
                Collect(at, fend);
            }
            Emit(onFrame);
        }
        inFrame_ = true;
        at = PastFendRun(fend + 1, end);
        frameStart_ = base + static_cast<std::uint64_t>(at - bytes.data());
    }
}

}  // namespace hk
