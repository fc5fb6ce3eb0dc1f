#pragma once

#include <span>
#include <string>
#include <string_view>

namespace hk {

struct ScreenshotPaths {
    std::string bitmap;
    std::string png;
};

// Where the screenshot of a loading goes: the image folder text followed by the log's file
// name with every "kss" made "bmp" ("kss_pass1.kss" gives "bmp_pass1.bmp"); a name without
// "kss" is cut before its first "." and given ".bmp". The PNG takes the bitmap's file name with
// every "bmp" made "png". Only file names change, never the folder text, and neither path is
// ever a log of the loading.
ScreenshotPaths ScreenshotPathsFor(std::string_view imageFolder, std::string_view logPath,
                                   std::span<const std::string> loadingLogs);

}  // namespace hk
