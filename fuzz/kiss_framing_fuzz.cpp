// Framing: a stream fed whole or in pieces gives the same frames; escaping then unescaping
// gives the same bytes.
#include <algorithm>
#include <vector>

#include "fuzz_input.h"
#include "kiss_framing.h"

namespace {

using Frames = std::vector<std::pair<std::vector<std::uint8_t>, bool>>;

// Collects every frame with its overflow flag, in order, from one deframer that is fed the pieces
// in turn and then told through Finish that the stream has ended.
Frames FramesOf(const std::vector<std::span<const std::uint8_t>>& pieces) {
    Frames frames;
    hk::KissDeframer deframer;
    const auto onFrame = [&](std::span<const std::uint8_t> raw, bool overflowed) {
        // Copied because the frames are compared after the deframer is gone.
        frames.emplace_back(std::vector<std::uint8_t>(raw.begin(), raw.end()), overflowed);
    };
    for (const auto piece : pieces) {
        deframer.Feed(piece, onFrame);
    }
    deframer.Finish(onFrame);
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hk::fuzz::FuzzInput input(data, size);
    // The first byte mod 8 gives the number of cuts, one word each: a byte of 11 gives three cuts.
    const std::uint8_t cuts = input.Byte();
    std::vector<std::size_t> cutLengths;
    for (int i = 0; i < cuts % 8; ++i) {
        cutLengths.push_back(input.Word());
    }
    const std::span<const std::uint8_t> stream = input.Rest();

    std::vector<std::span<const std::uint8_t>> pieces;
    std::span<const std::uint8_t> rest = stream;
    for (const std::size_t length : cutLengths) {
        // A cut past the end gives a shorter or empty piece, and whatever is left becomes the last
        // piece, so the pieces always join back to the stream: 100 bytes cut at 600 and 30 give
        // pieces of 88, 12 and 0 bytes.
        const auto piece = rest.first(std::min(length % 512, rest.size()));
        pieces.push_back(piece);
        rest = rest.subspan(piece.size());
    }
    pieces.push_back(rest);
    if (FramesOf({stream}) != FramesOf(pieces)) {
        hk::fuzz::Fail("frames differ when the stream comes in pieces");
    }
    for (const auto& [raw, overflowed] : FramesOf({stream})) {
        if (raw.size() > hk::KissDeframer::kMaxRaw) {
            hk::fuzz::Fail("a raw frame beyond its limit");
        }
    }

    // No FEND may survive escaping, since a receiver takes every FEND as a frame boundary.
    std::vector<std::uint8_t> escaped;
    hk::AppendEscaped(stream, escaped);
    if (std::find(escaped.begin(), escaped.end(), hk::kFend) != escaped.end()) {
        hk::fuzz::Fail("a FEND left in escaped bytes");
    }
    std::vector<std::uint8_t> unescaped;
    hk::Unescape(escaped, unescaped);
    if (!std::equal(unescaped.begin(), unescaped.end(), stream.begin(), stream.end())) {
        hk::fuzz::Fail("unescaping does not give back the escaped bytes");
    }
    return 0;
}
