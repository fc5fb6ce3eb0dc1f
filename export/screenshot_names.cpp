#include "screenshot_names.h"

#include "output_names.h"

namespace hk {

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

ScreenshotPaths ScreenshotPathsFor(std::string_view imageFolder, std::string_view logPath,
                                   std::span<const std::string> loadingLogs) {
    const std::string_view logName = FileNameOf(logPath);
    std::string bitmapName;
    if (logName.find("kss") != std::string_view::npos) {
        bitmapName = ReplaceAll(std::string(logName), "kss", "bmp");
    } else {
        // The same cut as the report's name, made on the file name alone.
        bitmapName = OutputPathFor(logName, ".bmp", {});
    }
    const std::string folder(imageFolder);
    ScreenshotPaths paths;
    paths.bitmap = AvoidingLogs(folder + bitmapName, ".bmp", loadingLogs);
    // Collisions only ever lengthen the name, so the folder text is still its start.
    const std::string finalBitmapName = paths.bitmap.substr(folder.size());
    paths.png =
        AvoidingLogs(folder + ReplaceAll(finalBitmapName, "bmp", "png"), ".png", loadingLogs);
    return paths;
}

}  // namespace hk
