/*
 * Checks how configuration text becomes ConfigSettings and how ReadConfigFile copes with files
 * that are missing or cannot be read as text. ParseConfig works line by line on KEY = VALUE. Keys
 * and YES are compared regardless of case, spaces are trimmed, a leading UTF-8 byte-order mark is
 * skipped and the last repeated key wins; an unset key stays an empty optional. ReadConfigFile
 * reports its trouble in the problem text and keeps whatever settings it read before the trouble.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "config_file.h"
#include "test_files.h"

namespace hk {
namespace {

TEST(ConfigFile, LinesAndTheSettingsTheyMake) {
    struct Case {
        const char* text;
        std::optional<std::string> imagePath;
        std::optional<bool> screenshotButton;
    };
    // SCREENSHOT is true only for a value of exactly YES after trimming. An empty value, or YES
    // followed by more text, gives false rather than leaving the setting unset.
    const Case cases[] = {
        {.text = "", .imagePath = {}, .screenshotButton = {}},
        {.text = "\r\n\n", .imagePath = {}, .screenshotButton = {}},
        // Keys and YES compare without regard to case.
        {.text = "screenshot = yes", .imagePath = {}, .screenshotButton = true},
        {.text = "  Screenshot  =  Yes  \r\n", .imagePath = {}, .screenshotButton = true},
        {.text = "SCREENSHOT=NO", .imagePath = {}, .screenshotButton = false},
        {.text = "\xEF\xBB\xBFSCREENSHOT=NO", .imagePath = {}, .screenshotButton = false},
        {.text = "SCREENSHOT=", .imagePath = {}, .screenshotButton = false},
        // No comments after a value.
        {.text = "SCREENSHOT = YES # on", .imagePath = {}, .screenshotButton = false},
        // The folder keeps its case: folder names are case-sensitive here.
        {.text = "image_path = /home/User/Shots/",
         .imagePath = "/home/User/Shots/",
         .screenshotButton = {}},
        {.text = "IMAGE_PATH=", .imagePath = "", .screenshotButton = {}},
        {.text = "IMAGE_PATH = /a=b/ ", .imagePath = "/a=b/", .screenshotButton = {}},
        // The last of a repeated key wins.
        {.text = "IMAGE_PATH=/first/\r\nIMAGE_PATH=/second/\r\n",
         .imagePath = "/second/",
         .screenshotButton = {}},
        {.text = "SCREENSHOT=NO\nSCREENSHOT=YES", .imagePath = {}, .screenshotButton = true},
        // Only the very first character makes a comment.
        {.text = "#SCREENSHOT=NO", .imagePath = {}, .screenshotButton = {}},
        {.text = " #SCREENSHOT=NO", .imagePath = {}, .screenshotButton = {}},
        // A line without "=" changes nothing.
        {.text = "IMAGE_PATH=/kept/\nIMAGE_PATH\n", .imagePath = "/kept/", .screenshotButton = {}},
        {.text = "OTHER=1\r\n[SECTION]\r\n", .imagePath = {}, .screenshotButton = {}},
        {.text = "SCREENSHOT=NO\r\nIMAGE_PATH=/p/\r\n",
         .imagePath = "/p/",
         .screenshotButton = false},
    };
    for (const Case& c : cases) {
        const ConfigSettings settings = ParseConfig(c.text);
        EXPECT_EQ(settings.imagePath, c.imagePath) << '"' << c.text << '"';
        EXPECT_EQ(settings.screenshotButton, c.screenshotButton) << '"' << c.text << '"';
    }
}

TEST(ConfigFile, AMissingFileMakesNoSettingsAndAFileIsReadWhole) {
    const testkit::TempFolder folder;
    // A missing file leaves both settings unset rather than filling in defaults.
    const ConfigSettings missing = ReadConfigFile(folder.Path("conf.ini"));
    EXPECT_FALSE(missing.imagePath.has_value());
    EXPECT_FALSE(missing.screenshotButton.has_value());

    // Binary mode lets the CRLF line ends reach the parser unchanged, and the last line has no
    // line end at all.
    std::ofstream(folder.Path("conf.ini"), std::ios::binary)
        << "# shots\r\nIMAGE_PATH = /srv/shots/\r\nSCREENSHOT = NO";
    const ConfigSettings read = ReadConfigFile(folder.Path("conf.ini"));
    EXPECT_EQ(read.imagePath, "/srv/shots/");
    EXPECT_EQ(read.screenshotButton, false);
}

using namespace std::string_literals;

TEST(ConfigFile, AFileThatCannotBeReadAsTextMakesNoSettingsAndSaysWhy) {
    const testkit::TempFolder folder;
    const std::string conf = folder.Path("conf.ini");
    const std::string start = "IMAGE_PATH = /srv/shots/\n";
    // IMAGE_PATH comes before kMaxConfigBytes of '#', so it is read, while SCREENSHOT lies past
    // the limit and is dropped.
    std::string huge = start + std::string(kMaxConfigBytes, '#') + "\nSCREENSHOT = NO\n";
    struct Case {
        const char* label;
        std::function<void()> make;
        std::optional<std::string> imagePath;
        std::optional<bool> screenshotButton;
        std::string problem;
    };
    // A pipe with no writer would block an open for reading, and /dev/zero never ends, so both
    // must be refused as not regular files before any read. /proc/self/mem passes the regular-file
    // check, but reading it fails with an I/O error.
    const Case cases[] = {
        {"a folder",
         [&] { std::filesystem::create_directory(conf); },
         {},
         {},
         "conf.ini not read: not a regular file"},
        {"a pipe without a writer",
         [&] { ASSERT_EQ(mkfifo(conf.c_str(), 0600), 0); },
         {},
         {},
         "conf.ini not read: not a regular file"},
        {"a link to an endless device",
         [&] { std::filesystem::create_symlink("/dev/zero", conf); },
         {},
         {},
         "conf.ini not read: not a regular file"},
        // Reading it fails even for root.
        {"a link to a file that fails to read",
         [&] { std::filesystem::create_symlink("/proc/self/mem", conf); },
         {},
         {},
         "conf.ini not read: Input/output error"},
        {"longer than read",
         [&] { testkit::WriteBytes(conf, huge); },
         "/srv/shots/",
         {},
         "conf.ini read only up to 64 KiB: the rest is ignored"},
        {"IMAGE_PATH with a NUL byte",
         [&] { testkit::WriteBytes(conf, "IMAGE_PATH = /srv/\0shots/\nSCREENSHOT = NO\n"s); },
         {},
         false,
         "conf.ini: IMAGE_PATH holds a NUL byte and is not used"},
        {"binary bytes", [&] { testkit::WriteBytes(conf, "\x00\xff\xc0=\r\r\n"s); }, {}, {}, ""},
    };
    for (const Case& c : cases) {
        // remove_all clears whatever the previous case made (file, folder, pipe or link), so each
        // make starts from an empty name.
        std::filesystem::remove_all(conf);
        c.make();
        const ConfigSettings settings = ReadConfigFile(conf);
        EXPECT_EQ(settings.imagePath, c.imagePath) << c.label;
        EXPECT_EQ(settings.screenshotButton, c.screenshotButton) << c.label;
        // In the binary case the line holds "=" but no known key, so it is ignored with no problem
        // reported.
        EXPECT_EQ(settings.problem, c.problem) << c.label;
    }
}

}  // namespace
}  // namespace hk
