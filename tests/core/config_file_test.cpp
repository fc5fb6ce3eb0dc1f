#include <gtest/gtest.h>

#include <fstream>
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
    const ConfigSettings missing = ReadConfigFile(folder.Path("conf.ini"));
    EXPECT_FALSE(missing.imagePath.has_value());
    EXPECT_FALSE(missing.screenshotButton.has_value());

    std::ofstream(folder.Path("conf.ini"), std::ios::binary)
        << "# shots\r\nIMAGE_PATH = /srv/shots/\r\nSCREENSHOT = NO";
    const ConfigSettings read = ReadConfigFile(folder.Path("conf.ini"));
    EXPECT_EQ(read.imagePath, "/srv/shots/");
    EXPECT_EQ(read.screenshotButton, false);
}

}  // namespace
}  // namespace hk
