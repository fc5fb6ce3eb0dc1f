#include "output_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "test_files.h"

namespace hk {
namespace {

TEST(OutputNames, NameFromTheLogsOwnFileNameInItsFolder) {
    const struct {
        std::string log;
        std::string extension;
        std::vector<std::string> loading = {};  // besides the log itself
        std::string expected;
    } cases[] = {
        {.log = "/logs/pass1.kss", .extension = ".tlm", .expected = "/logs/pass1.tlm"},
        {.log = "/logs/pass1.kss", .extension = ".csv", .expected = "/logs/pass1.csv"},
        {.log = "/home/u/.local/pass1.kss",
         .extension = ".tlm",
         .expected = "/home/u/.local/pass1.tlm"},
        {.log = "/data/2026.12/pass1.kss",
         .extension = ".csv",
         .expected = "/data/2026.12/pass1.csv"},
        {.log = "./pass1.kss", .extension = ".tlm", .expected = "./pass1.tlm"},
        {.log = "pass1.kss", .extension = ".tlm", .expected = "pass1.tlm"},
        {.log = "/logs/pass1.2026-12-12.kss", .extension = ".tlm", .expected = "/logs/pass1.tlm"},
        // No "." in the name: the extension is appended.
        {.log = "/data/2026.12/pass1", .extension = ".tlm", .expected = "/data/2026.12/pass1.tlm"},
        // A hidden file's opening dot belongs to its name.
        {.log = "/logs/.pass1.kss", .extension = ".csv", .expected = "/logs/.pass1.csv"},
        {.log = "/logs/.kss", .extension = ".csv", .expected = "/logs/.kss.csv"},
        // A log named like its output keeps its whole name and gets the extension appended,
        // again for as long as that is a log of the loading too.
        {.log = "/logs/pass1.tlm", .extension = ".tlm", .expected = "/logs/pass1.tlm.tlm"},
        {.log = "/logs/pass1.csv", .extension = ".csv", .expected = "/logs/pass1.csv.csv"},
        {.log = "/logs/pass1.tlm", .extension = ".csv", .expected = "/logs/pass1.csv"},
        {.log = "/logs/pass1.kss",
         .extension = ".tlm",
         .loading = {"/logs/pass1.tlm"},
         .expected = "/logs/pass1.tlm.tlm"},
        {.log = "/logs/pass1.tlm",
         .extension = ".tlm",
         .loading = {"/logs/pass1.tlm.tlm"},
         .expected = "/logs/pass1.tlm.tlm.tlm"},
        {.log = "/logs/pass1.kss",
         .extension = ".tlm",
         .loading = {"/logs/./x/../pass1.tlm"},
         .expected = "/logs/pass1.tlm.tlm"},
        // A log of that name in another folder is no obstacle.
        {.log = "/logs/pass1.kss",
         .extension = ".tlm",
         .loading = {"/old/pass1.tlm"},
         .expected = "/logs/pass1.tlm"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> loading = c.loading;
        loading.push_back(c.log);
        EXPECT_EQ(OutputPathFor(c.log, c.extension, loading), c.expected) << c.log;
    }
}

TEST(OutputNames, AnyOutputNamedAfterALogAvoidsTheLoadingsLogs) {
    const std::vector<std::string> loading = {"/img/pass1.bmp", "/logs/pass1.kss"};
    EXPECT_EQ(AvoidingLogs("/img/pass1.bmp", ".bmp", loading), "/img/pass1.bmp.bmp");
    EXPECT_EQ(AvoidingLogs("/img/pass1.png", ".png", loading), "/img/pass1.png");
}

TEST(OutputNames, ALogIsRecognisedWhateverFormItsPathTakes) {
    testkit::TempFolder folder;
    const std::string log = folder.Write("pass1.bmp", "log");
    std::filesystem::create_directory_symlink(folder.path(), folder.Path("link"));
    const std::vector<std::string> loading = {log};
    // An empty image folder: the name alone, relative to the current folder.
    const std::filesystem::path relative = std::filesystem::relative(log);
    EXPECT_EQ(AvoidingLogs(relative.string(), ".bmp", loading), relative.string() + ".bmp");
    EXPECT_EQ(AvoidingLogs(folder.Path("link/pass1.bmp"), ".bmp", loading),
              folder.Path("link/pass1.bmp.bmp"));
}

}  // namespace
}  // namespace hk
