#include "parallel_lines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace hk::cli {
namespace {

// Each beacon's line names its number and the run that made it, so that order and runs show.
std::string Written(ParallelLines& lines, std::size_t count, std::vector<std::size_t>* runs) {
    std::string written;
    lines.Run(
        count,
        [&](std::size_t part, std::size_t first, std::size_t end, TextBuffer& out) {
            for (std::size_t i = first; i < end; ++i) {
                out.Append(std::to_string(i) + "\n");
            }
            if (runs && first < end) {
                (*runs)[part] += 1;
            }
        },
        [&](std::string_view text) { written += text; });
    return written;
}

std::string Expected(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += std::to_string(i) + "\n";
    }
    return text;
}

TEST(ParallelLines, WritesEveryBatchWholeAndInOrderWhateverItsSize) {
    for (const std::size_t parts : {1u, 2u, 3u, 8u}) {
        ParallelLines lines(parts);
        for (const std::size_t count : {0u, 1u, 7u, 8u, 16u, 17u, 255u, 256u, 1000u}) {
            ASSERT_EQ(Written(lines, count, nullptr), Expected(count))
                << parts << " parts, " << count << " beacons";
        }
    }
}

TEST(ParallelLines, SharesLargeBatchesOnly) {
    ParallelLines lines(4);
    std::vector<std::size_t> runs(4, 0);
    Written(lines, 3, &runs);
    EXPECT_EQ(runs, (std::vector<std::size_t>{1, 0, 0, 0}));
    Written(lines, 256, &runs);
    EXPECT_EQ(runs, (std::vector<std::size_t>{2, 1, 1, 1}));
}

TEST(ParallelLines, RethrowsAFailureOfAnyRunAndGoesOn) {
    ParallelLines lines(3);
    for (const std::size_t failing : {0u, 1u, 2u}) {
        std::string written;
        EXPECT_THROW(lines.Run(
                         300,
                         [&](std::size_t part, std::size_t, std::size_t, TextBuffer& out) {
                             if (part == failing) {
                                 throw std::runtime_error("no room");
                             }
                             out.Append('x');
                         },
                         [&](std::string_view text) { written += text; }),
                     std::runtime_error);
        // What came before the failing run may be written; nothing after it.
        EXPECT_EQ(written, std::string(failing, 'x'));
        EXPECT_EQ(Written(lines, 300, nullptr), Expected(300));
    }
}

TEST(ParallelLines, RethrowsAFailedWrite) {
    ParallelLines lines(2);
    int writes = 0;
    EXPECT_THROW(
        lines.Run(
            100, [](std::size_t, std::size_t, std::size_t, TextBuffer& out) { out.Append('x'); },
            [&](std::string_view) {
                ++writes;
                throw std::runtime_error("pipe closed");
            }),
        std::runtime_error);
    EXPECT_EQ(writes, 1);
}

}  // namespace
}  // namespace hk::cli
