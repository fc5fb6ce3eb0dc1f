/*
 * Checks that ParallelLines splits a batch of numbered lines into chunks made across its threads,
 * yet hands the writer every line whole and in order. A throw from the maker or from the writer
 * ends the batch, leaving only what came before it written. The same object then runs a later
 * batch whole. Written and Expected build the actual and the wanted text for a count of lines.
 */
#include "parallel_lines.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace hk::cli {
namespace {

// Each beacon's line is its number; makers records which thread made each line.
std::string Written(ParallelLines& lines, std::size_t count,
                    std::vector<std::size_t>* makers = nullptr) {
    // The mutex guards only makers, since maker calls on several threads may push to it at once.
    std::mutex mutex;
    std::string written;
    lines.Run(
        count,
        [&](std::size_t thread, std::size_t first, std::size_t end, TextBuffer& out) {
            for (std::size_t i = first; i < end; ++i) {
                out.Append(std::to_string(i) + "\n");
                if (makers) {
                    const std::lock_guard lock(mutex);
                    makers->push_back(thread);
                }
            }
        },
        [&](std::string_view text) { written += text; });
    return written;
}

std::string Expected(std::size_t first, std::size_t end) {
    std::string text;
    for (std::size_t i = first; i < end; ++i) {
        text += std::to_string(i) + "\n";
    }
    return text;
}

TEST(ParallelLines, WritesEveryBatchWholeAndInOrderWhateverItsSize) {
    for (const std::size_t threads : {1u, 2u, 3u, 8u}) {
        ParallelLines lines(threads);
        EXPECT_EQ(lines.threads(), threads);
        // After 1000, the counts fall to 3 and rise to 256 again on the same object, so anything
        // left over from a larger batch would show in a smaller one.
        for (const std::size_t count : {0u, 1u, 15u, 16u, 17u, 255u, 256u, 1000u, 3u, 256u}) {
            std::vector<std::size_t> makers;
            ASSERT_EQ(Written(lines, count, &makers), Expected(0, count))
                << threads << " threads, " << count << " beacons";
            ASSERT_EQ(makers.size(), count);
            for (const std::size_t thread : makers) {
                EXPECT_LT(thread, threads);
            }
        }
    }
}

// With four threads, a batch of 16 lines is expected to come wholly from thread 0, the calling
// thread, so no other thread makes any of it.
TEST(ParallelLines, ABatchOfOneChunkIsMadeByTheCaller) {
    ParallelLines lines(4);
    std::vector<std::size_t> makers;
    Written(lines, 16, &makers);
    EXPECT_EQ(makers, std::vector<std::size_t>(16, 0));
}

TEST(ParallelLines, AFailureStopsTheWritingAtItsChunkAndTheNextBatchIsWhole) {
    ParallelLines lines(3);
    // Each failing value must be a chunk start, because the expected text is exactly the lines
    // below it. Every chunk before the failing one is written, and no later chunk is.
    for (const std::size_t failing : {0u, 80u, 288u}) {
        std::string written;
        EXPECT_THROW(lines.Run(
                         300,
                         [&](std::size_t, std::size_t first, std::size_t end, TextBuffer& out) {
                             if (first == failing) {
                                 throw std::runtime_error("no room");
                             }
                             out.Append(Expected(first, end));
                         },
                         [&](std::string_view text) { written += text; }),
                     std::runtime_error);
        EXPECT_EQ(written, Expected(0, failing));
        EXPECT_EQ(Written(lines, 300), Expected(0, 300));
    }
}

TEST(ParallelLines, AFailedWriteEndsTheBatch) {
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
    // One write, then the exception: the writer is never called again in that batch, and the next
    // batch of 100 still comes out whole.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(Written(lines, 100), Expected(0, 100));
}

}  // namespace
}  // namespace hk::cli
