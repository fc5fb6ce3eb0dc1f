#include <gtest/gtest.h>

#include <malloc.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "share_spool.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::ReadBytes;
using testkit::TempFolder;

SharedFrame Frame(int n) {
    return {.norad = 99001,
            .timestamp = "2026-03-02T23:06:4" + std::to_string(n) + ".000Z",
            .hex = "C0FFEE0" + std::to_string(n)};
}

TEST(ShareSpool, KeepsWhatWaitsAcrossRunsAndCrashes) {
    TempFolder folder;
    const std::string path = folder.Path("spool");
    {
        auto spool = ShareSpool::Open(path).spool;
        ASSERT_TRUE(spool);
        for (int n = 1; n <= 3; ++n) {
            ASSERT_EQ(FailureText(spool->Keep(Frame(n))), "");
        }
        ASSERT_EQ(FailureText(spool->Done()), "");
        // A second run on the same spool would send the same frames.
        const ShareSpool::Opened second = ShareSpool::Open(path);
        ASSERT_TRUE(second.failure);
        EXPECT_EQ(second.failure->cause, Cause::InUse);
    }
    // A line a crash cut off is no frame.
    testkit::WriteBytes(path + "/frames.log",
                        ReadBytes(path + "/frames.log") + "4 99001 2026-03-02T23:06:44.000Z C0");
    {
        auto spool = ShareSpool::Open(path).spool;
        ASSERT_TRUE(spool);
        ASSERT_EQ(spool->Waiting(), 2u);
        EXPECT_EQ(spool->Oldest()->frame.hex, Frame(2).hex);
        ASSERT_EQ(FailureText(spool->Keep(Frame(5))), "");
        ASSERT_EQ(FailureText(spool->SetAside("the server answers 400 Bad Request\nmore")), "");
        ASSERT_EQ(FailureText(spool->Done()), "");
        EXPECT_EQ(spool->Oldest()->frame.hex, Frame(5).hex);
        EXPECT_GT(spool->Oldest()->number, 3u);
        ASSERT_EQ(FailureText(spool->Done()), "");
        EXPECT_EQ(spool->Waiting(), 0u);
    }
    // All done: both files emptied, the refused frame kept aside on one line.
    EXPECT_EQ(ReadBytes(path + "/frames.log"), "");
    EXPECT_EQ(ReadBytes(path + "/done.log"), "");
    EXPECT_EQ(ReadBytes(path + "/rejected.log"),
              "2026-03-02T23:06:42.000Z 99001 C0FFEE02 the server answers 400 Bad Request more\n");
    EXPECT_EQ(ShareSpool::Open(path).spool->Waiting(), 0u);
}

TEST(ShareSpool, FullDiskKeepsNothingHalfAndSaysWhy) {
    TempFolder folder;
    const std::string path = folder.Path("spool");
    auto spool = ShareSpool::Open(path).spool;
    ASSERT_TRUE(spool);
    ASSERT_EQ(FailureText(spool->Keep(Frame(1))), "");
    const std::string before = ReadBytes(path + "/frames.log");
    {
        const testkit::FileSizeLimit full(before.size() + 10);
        const std::string error = FailureText(spool->Keep(Frame(2)));
        EXPECT_NE(error.find("cannot keep a frame for sharing in " + path), std::string::npos)
            << error;
    }
    EXPECT_EQ(ReadBytes(path + "/frames.log"), before);
    EXPECT_EQ(spool->Waiting(), 1u);
    ASSERT_EQ(FailureText(spool->Keep(Frame(3))), "");
    spool.reset();
    EXPECT_EQ(ShareSpool::Open(path).spool->Waiting(), 2u);
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// A long outage leaves many frames waiting: only a few are held at a time, the rest read from
// frames.log as sending goes on, in order, none twice, none left out.
TEST(ShareSpool, ManyWaitingFramesAreReadAsSendingGoesOn) {
    TempFolder folder;
    const std::string path = folder.Path("spool");
    constexpr int kWaiting = 10000;
    const std::string hex(2 * 246, 'A');
    std::string lines;
    for (int n = 1; n <= kWaiting; ++n) {
        lines += std::to_string(n) + " 99001 2026-03-02T23:06:40.000Z " + hex + "\n";
    }
    std::filesystem::create_directories(path);
    testkit::WriteBytes(path + "/frames.log", lines);
    testkit::WriteBytes(path + "/done.log", "1\n2\n");
    const std::size_t heapBefore = HeapInUse();
    auto spool = ShareSpool::Open(path).spool;
    ASSERT_TRUE(spool);
    // All of them would take more than 5 MB.
    EXPECT_LT(HeapInUse() - heapBefore, 1u << 20);
    EXPECT_EQ(spool->Waiting(), kWaiting - 2u);
    ASSERT_EQ(FailureText(spool->Keep(Frame(1))), "");
    std::uint64_t expected = 3;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(spool->Oldest());
        ASSERT_EQ(spool->Oldest()->number, expected++);
        ASSERT_EQ(spool->Oldest()->frame.hex, hex);
        ASSERT_EQ(FailureText(i % 2 ? spool->Done() : spool->SetAside("400")), "");
    }
    EXPECT_LT(HeapInUse() - heapBefore, 1u << 20);
    spool.reset();
    spool = ShareSpool::Open(path).spool;
    ASSERT_TRUE(spool);
    EXPECT_EQ(spool->Waiting(), kWaiting - 301u);
    EXPECT_EQ(spool->Oldest()->number, expected);
}

// Drains the spool as a server that takes everything would: the hex of each frame, in order.
std::vector<std::string> SendAll(ShareSpool& spool) {
    std::vector<std::string> sent;
    while (const SpooledFrame* oldest = spool.Oldest()) {
        sent.push_back(oldest->frame.hex);
        if (spool.Done()) {
            break;
        }
    }
    return sent;
}

TEST(ShareSpool, SetAsideFramesWaitAgainAfterThoseThatWait) {
    TempFolder folder;
    const std::string path = folder.Path("spool");
    {
        auto spool = ShareSpool::Open(path).spool;
        ASSERT_TRUE(spool);
        for (int n = 1; n <= 4; ++n) {
            ASSERT_EQ(FailureText(spool->Keep(Frame(n))), "");
        }
        ASSERT_EQ(FailureText(spool->SetAside("the server answers 404 Not Found")), "");
        ASSERT_EQ(FailureText(spool->Done()), "");
        ASSERT_EQ(FailureText(spool->SetAside("the server answers 403 Forbidden")), "");
        EXPECT_EQ(spool->SetAsideCount(), 2u);
    }
    // Counted again when the spool is opened again, with those of earlier runs.
    auto spool = ShareSpool::Open(path).spool;
    ASSERT_TRUE(spool);
    EXPECT_EQ(spool->SetAsideCount(), 2u);
    const std::string rejected = ReadBytes(path + "/rejected.log");
    const ShareSpool::Requeued requeued = spool->QueueSetAsideAgain();
    EXPECT_EQ(FailureText(requeued.failure), "");
    EXPECT_EQ(requeued.count, 2u);
    EXPECT_EQ(spool->SetAsideCount(), 0u);
    EXPECT_EQ(spool->Waiting(), 3u);
    EXPECT_FALSE(std::filesystem::exists(path + "/rejected.log"));
    EXPECT_EQ(ReadBytes(path + "/resent-1.log"), rejected);
    ASSERT_EQ(FailureText(spool->Keep(Frame(5))), "");
    EXPECT_EQ(SendAll(*spool),
              (std::vector<std::string>{Frame(4).hex, Frame(1).hex, Frame(3).hex, Frame(5).hex}));

    // Refused again and queued again: the earlier file stays as it was.
    ASSERT_EQ(FailureText(spool->Keep(Frame(6))), "");
    ASSERT_EQ(FailureText(spool->SetAside("the server answers 404 Not Found")), "");
    EXPECT_EQ(spool->QueueSetAsideAgain().count, 1u);
    EXPECT_EQ(ReadBytes(path + "/resent-1.log"), rejected);
    EXPECT_NE(ReadBytes(path + "/resent-2.log").find(Frame(6).hex), std::string::npos);
    EXPECT_EQ(SendAll(*spool), (std::vector<std::string>{Frame(6).hex}));
    // Nothing is set aside: nothing is queued.
    EXPECT_EQ(spool->QueueSetAsideAgain().count, 0u);
    EXPECT_EQ(spool->Waiting(), 0u);
}

// A disk that fills in the middle of a long move: the frames not yet queued are queued before
// the next frame kept, or by the next run; each once, in the order they were set aside.
TEST(ShareSpool, MoveStoppedByAFullDiskIsFinishedLater) {
    for (const bool reopened : {false, true}) {
        TempFolder folder;
        const std::string path = folder.Path("spool");
        constexpr int kRefused = 400;
        std::vector<std::string> refused;
        std::string rejected;
        for (int n = 0; n < kRefused; ++n) {
            const int last = n % 100;
            refused.push_back(std::string(490, 'A') + (last < 10 ? "0" : "") +
                              std::to_string(last));
            rejected += "2026-03-02T23:06:40.000Z 99001 " + refused.back() + " 404\n";
        }
        std::filesystem::create_directories(path);
        testkit::WriteBytes(path + "/rejected.log", rejected);
        auto spool = ShareSpool::Open(path).spool;
        ASSERT_TRUE(spool);
        ASSERT_EQ(spool->SetAsideCount(), static_cast<std::size_t>(kRefused));
        {
            // Room for the first write of frames.log only.
            const testkit::FileSizeLimit full(100 * 1024);
            const ShareSpool::Requeued requeued = spool->QueueSetAsideAgain();
            EXPECT_NE(FailureText(requeued.failure)
                          .find("cannot queue the frames set aside in " + path +
                                "/resending-1.log again"),
                      std::string::npos)
                << FailureText(requeued.failure);
            EXPECT_GT(requeued.count, 0u) << reopened;
            EXPECT_LT(requeued.count, static_cast<std::size_t>(kRefused)) << reopened;
            // Nothing is kept ahead of the frames not yet queued.
            EXPECT_NE(FailureText(spool->Keep(Frame(1))), "");
        }
        if (reopened) {
            spool.reset();
            spool = ShareSpool::Open(path).spool;
            ASSERT_TRUE(spool);
        }
        ASSERT_EQ(FailureText(spool->Keep(Frame(1))), "");
        std::vector<std::string> expected = refused;
        expected.push_back(Frame(1).hex);
        EXPECT_EQ(SendAll(*spool), expected) << reopened;
        EXPECT_FALSE(std::filesystem::exists(path + "/resending-1.log")) << reopened;
        EXPECT_EQ(ReadBytes(path + "/resent-1.log"), rejected) << reopened;
    }
}

TEST(ShareSpool, FolderThatCannotBeMadeIsSaid) {
    TempFolder folder;
    const std::string file = folder.Write("plain", "x");
    const auto opened = ShareSpool::Open(file + "/spool");
    EXPECT_FALSE(opened.spool);
    EXPECT_NE(FailureText(opened.failure).find("cannot make the sharing spool"), std::string::npos);
}

}  // namespace
}  // namespace hk
