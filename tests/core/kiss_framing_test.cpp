/*
 * Checks KISS framing. KissDeframer splits a byte stream on FEND bytes, fed in blocks of any size,
 * and hands each frame's raw, still-escaped bytes and an overflow flag to a callback. Finish hands
 * over a frame the stream's end cut off, and bytes before the first FEND are dropped. Unescape
 * turns FESC pairs back into content, and AppendEscaped makes them.
 */
#include "kiss_framing.h"

#include <gtest/gtest.h>

#include <vector>

namespace hk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Frames and their overflow flags, in the order the callback received them.
struct Split {
    std::vector<Bytes> frames;
    std::vector<bool> overflowed;
};

// Feeds the stream in blocks of blockSize, with the last one shorter, then calls Finish so a frame
// left open is handed over too.
Split SplitFrames(const Bytes& stream, std::size_t blockSize) {
    Split split;
    KissDeframer deframer;
    auto onFrame = [&](std::span<const std::uint8_t> raw, bool overflowed) {
        split.frames.emplace_back(raw.begin(), raw.end());
        split.overflowed.push_back(overflowed);
    };
    for (std::size_t at = 0; at < stream.size(); at += blockSize) {
        const std::size_t n = std::min(blockSize, stream.size() - at);
        deframer.Feed(std::span<const std::uint8_t>(stream.data() + at, n), onFrame);
    }
    deframer.Finish(onFrame);
    return split;
}

TEST(KissDeframer, ReceiveRule) {
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<Bytes> frames;
    };
    const Case cases[] = {
        {"pair form", {0xC0, 1, 2, 0xC0, 0xC0, 3, 0xC0}, {{1, 2}, {3}}},
        {"shared delimiter", {0xC0, 1, 2, 0xC0, 3, 0xC0}, {{1, 2}, {3}}},
        {"noise before the first FEND", {9, 9, 0xC0, 1, 0xC0}, {{1}}},
        {"runs of FENDs", {0xC0, 0xC0, 0xC0, 1, 0xC0, 0xC0, 0xC0, 0xC0, 2, 0xC0}, {{1}, {2}}},
        {"bytes between frames form a frame",
         {0xC0, 1, 0xC0, 7, 0xC0, 0xC0, 2, 0xC0},
         {{1}, {7}, {2}}},
        {"cut off by the end", {0xC0, 1, 0xC0, 0xC0, 2, 3}, {{1}, {2, 3}}},
        {"no FEND at all", {1, 2, 3}, {}},
        {"empty", {}, {}},
        {"escapes stay raw", {0xC0, 0xDB, 0xDC, 0xC0}, {{0xDB, 0xDC}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Block boundaries anywhere give the same frames.
        for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
            EXPECT_EQ(SplitFrames(c.stream, block).frames, c.frames) << "block " << block;
        }
    }
}

// For runs of 1 to 40 FENDs, the run before frame 1 and the run between the frames must yield no
// empty frames. Frame 2 has no closing FEND and comes only from Finish.
TEST(KissDeframer, RunsOfFendsOfAnyLengthOnlySeparateFrames) {
    for (std::size_t run = 1; run <= 40; ++run) {
        Bytes stream(run, 0xC0);
        stream.insert(stream.end(), {1, 0xC0});
        stream.insert(stream.end(), run, 0xC0);
        stream.push_back(2);
        for (const std::size_t block : {std::size_t{3}, std::size_t{8}, std::size_t{4096}}) {
            EXPECT_EQ(SplitFrames(stream, block).frames, (std::vector<Bytes>{{1}, {2}}))
                << "run " << run << ", block " << block;
        }
    }
}

TEST(KissDeframer, KeepsAtMostTheLimitOfAnOverlongFrame) {
    // FEND, more bytes than a frame keeps, then FEND 05 FEND.
    Bytes stream(KissDeframer::kMaxRaw + 14, 0x41);
    // The layout is a FEND at index 0, then kMaxRaw + 10 bytes of 0x41, then FEND, 05, FEND.
    const std::size_t end = stream.size();
    stream[0] = 0xC0;
    stream[end - 3] = 0xC0;
    stream[end - 2] = 5;
    stream[end - 1] = 0xC0;
    const Split split = SplitFrames(stream, 1000);
    ASSERT_EQ(split.frames.size(), 2u);
    // The overlong frame is cut to kMaxRaw bytes and flagged, and the frame after it is whole and
    // not flagged.
    EXPECT_EQ(split.frames[0].size(), KissDeframer::kMaxRaw);
    EXPECT_TRUE(split.overflowed[0]);
    EXPECT_EQ(split.frames[1], Bytes{5});
    EXPECT_FALSE(split.overflowed[1]);
}

// FESC followed by 0xDC gives a FEND, and FESC followed by 0xDD gives a FESC.
TEST(Unescape, Table) {
    struct Case {
        Bytes raw, content;
    };
    const Case cases[] = {
        {{0xDB, 0xDC}, {0xC0}},
        {{0xDB, 0xDD}, {0xDB}},
        {{0xDB, 0xDD, 0xDC}, {0xDB, 0xDC}},
        // A FESC without a partner stays, and the next byte is read on its own.
        {{0xDB, 0x41}, {0xDB, 0x41}},
        {{0xDB, 0xDB, 0xDC}, {0xDB, 0xC0}},
        {{0x41, 0xDB}, {0x41, 0xDB}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // Starting with a byte in place shows that Unescape empties its output before writing.
        Bytes content{0x99};  // replaced, not appended to
        Unescape(c.raw, content);
        EXPECT_EQ(content, c.content);
    }
}

// All 256 byte values escape with no FEND left in the raw bytes and unescape to the same sequence.
TEST(AppendEscaped, ReadsBackUnchanged) {
    Bytes content;
    for (int b = 0; b < 256; ++b) {
        content.push_back(static_cast<std::uint8_t>(b));
    }
    Bytes raw;
    AppendEscaped(content, raw);
    EXPECT_EQ(std::count(raw.begin(), raw.end(), kFend), 0);
    Bytes back;
    Unescape(raw, back);
    EXPECT_EQ(back, content);
}

}  // namespace
}  // namespace hk
