#include "atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "test_files.h"

namespace hk {
namespace {

using testkit::ReadBytes;
using testkit::TempFolder;

TEST(AtomicFile, ALinkIsFollowedAndStays) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path("real"));
    const std::string real = folder.Write("real/out.csv", "older\r\n");
    std::filesystem::create_symlink(real, folder.Path("out.csv"));

    EXPECT_EQ(WriteFileAtomically(folder.Path("out.csv"), "newer\r\n"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("out.csv")));
    EXPECT_EQ(ReadBytes(real), "newer\r\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"out.csv", "real"}));
}

TEST(AtomicFile, APipeTakesTheBytesAndStaysAPipe) {
    TempFolder folder;
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A reader that does not wait, so that a pipe replaced by a file shows as no bytes.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    EXPECT_EQ(WriteFileAtomically(pipe, "bytes"), "");
    char received[16] = {};
    EXPECT_EQ(read(reader, received, sizeof received), 5);
    EXPECT_STREQ(received, "bytes");
    close(reader);
    struct stat info {};
    ASSERT_EQ(stat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe"});
}

}  // namespace
}  // namespace hk
