#include <gtest/gtest.h>

#include <string>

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
            ASSERT_EQ(spool->Keep(Frame(n)), "");
        }
        ASSERT_EQ(spool->Done(), "");
        // A second run on the same spool would send the same frames.
        EXPECT_NE(ShareSpool::Open(path).error.find("in use by another run"), std::string::npos);
    }
    // A line a crash cut off is no frame.
    testkit::WriteBytes(path + "/frames.log",
                        ReadBytes(path + "/frames.log") + "4 99001 2026-03-02T23:06:44.000Z C0");
    {
        auto spool = ShareSpool::Open(path).spool;
        ASSERT_TRUE(spool);
        ASSERT_EQ(spool->Waiting(), 2u);
        EXPECT_EQ(spool->Oldest()->frame.hex, Frame(2).hex);
        ASSERT_EQ(spool->Keep(Frame(5)), "");
        ASSERT_EQ(spool->SetAside("the server answers 400 Bad Request\nmore"), "");
        ASSERT_EQ(spool->Done(), "");
        EXPECT_EQ(spool->Oldest()->frame.hex, Frame(5).hex);
        EXPECT_GT(spool->Oldest()->number, 3u);
        ASSERT_EQ(spool->Done(), "");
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
    ASSERT_EQ(spool->Keep(Frame(1)), "");
    const std::string before = ReadBytes(path + "/frames.log");
    {
        const testkit::FileSizeLimit full(before.size() + 10);
        const std::string error = spool->Keep(Frame(2));
        EXPECT_NE(error.find("cannot keep a frame for sharing in " + path), std::string::npos)
            << error;
    }
    EXPECT_EQ(ReadBytes(path + "/frames.log"), before);
    EXPECT_EQ(spool->Waiting(), 1u);
    ASSERT_EQ(spool->Keep(Frame(3)), "");
    spool.reset();
    EXPECT_EQ(ShareSpool::Open(path).spool->Waiting(), 2u);
}

TEST(ShareSpool, FolderThatCannotBeMadeIsSaid) {
    TempFolder folder;
    const std::string file = folder.Write("plain", "x");
    const auto opened = ShareSpool::Open(file + "/spool");
    EXPECT_FALSE(opened.spool);
    EXPECT_NE(opened.error.find("cannot make the sharing spool"), std::string::npos);
}

}  // namespace
}  // namespace hk
