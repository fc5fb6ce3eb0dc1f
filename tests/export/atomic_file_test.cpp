/*
 * Checks how WriteFileAtomically treats what stands at the target path. It returns an empty string
 * on success and otherwise "could not write <path>: " followed by the system's error text. The
 * target may be a symbolic link, a dangling link, a chain of links, a loop of links, or a named
 * pipe. Each test also lists the folder afterwards to show that nothing else was left in it and
 * that links and pipes stay what they were.
 */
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

    // The write goes through the link to the file it names; the link itself is not replaced by a
    // regular file.
    EXPECT_EQ(WriteFileAtomically(folder.Path("out.csv"), "newer\r\n"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("out.csv")));
    EXPECT_EQ(ReadBytes(real), "newer\r\n");
    // Only the link and the folder remain, so no temporary file is left beside the link.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"out.csv", "real"}));
}

TEST(AtomicFile, ADanglingLinkIsWrittenThroughAndALinkLoopIsRefused) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path("real"));
    // Relative targets, read from the link's own folder.
    std::filesystem::create_symlink("real/new.csv", folder.Path("dangling.csv"));
    std::filesystem::create_symlink("dangling.csv", folder.Path("to dangling.csv"));
    std::filesystem::create_symlink("no folder/new.csv", folder.Path("nowhere.csv"));
    std::filesystem::create_symlink("loop b.csv", folder.Path("loop a.csv"));
    std::filesystem::create_symlink("loop a.csv", folder.Path("loop b.csv"));

    // The chain "to dangling.csv" leads through "dangling.csv" to a missing file in an existing
    // folder, and that file is created.
    EXPECT_EQ(WriteFileAtomically(folder.Path("to dangling.csv"), "new\r\n"), "");
    EXPECT_EQ(ReadBytes(folder.Path("real/new.csv")), "new\r\n");
    // The link's target lies in a folder that does not exist, so the write fails with the system's
    // error text.
    EXPECT_EQ(WriteFileAtomically(folder.Path("nowhere.csv"), "x"),
              "could not write " + folder.Path("nowhere.csv") + ": No such file or directory");
    // Two links that point at each other fail with the system's error for too many levels of
    // links.
    EXPECT_EQ(
        WriteFileAtomically(folder.Path("loop a.csv"), "x"),
        "could not write " + folder.Path("loop a.csv") + ": Too many levels of symbolic links");
    for (const char* link : {"dangling.csv", "to dangling.csv", "nowhere.csv", "loop a.csv"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(folder.Path(link))) << link;
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dangling.csv", "loop a.csv", "loop b.csv",
                                                        "nowhere.csv", "real", "to dangling.csv"}));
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
    // Five bytes arrive only if the bytes were written into the pipe itself rather than into a
    // file put in its place.
    EXPECT_EQ(read(reader, received, sizeof received), 5);
    EXPECT_STREQ(received, "bytes");
    close(reader);
    struct stat info {};
    ASSERT_EQ(stat(pipe.c_str(), &info), 0);
    // Checked with stat after the write, so a pipe replaced by a regular file would fail here.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe"});
}

}  // namespace
}  // namespace hk
