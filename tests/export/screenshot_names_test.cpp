/*
 * Checks ScreenshotPathsFor, which names the bitmap and the PNG for a log from its file name,
 * placed in the image folder. A "kss" in the name becomes "bmp" or "png", and a name without one
 * is cut at its first ".". Only the path that is itself a log of the loading gets its extension
 * appended a second time, so the bitmap and PNG are avoided separately.
 */
#include "screenshot_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace hk {
namespace {

TEST(ScreenshotNames, FromTheLogsFileNameIntoTheImageFolder) {
    const struct {
        std::string folder, log;
        std::vector<std::string> loading = {};  // besides the log itself
        std::string bitmap, png;
    } cases[] = {
        {.folder = "/prog/",
         .log = "/rx/pass1.kss",
         .bitmap = "/prog/pass1.bmp",
         .png = "/prog/pass1.png"},
        {.folder = "/prog/",
         .log = "/rx/kss_pass1.kss",
         .bitmap = "/prog/bmp_pass1.bmp",
         .png = "/prog/png_pass1.png"},
        // Without "kss" (case counts) the name is cut before its first ".".
        {.folder = "/prog/",
         .log = "/rx/pass1.txt",
         .bitmap = "/prog/pass1.bmp",
         .png = "/prog/pass1.png"},
        {.folder = "/prog/",
         .log = "/rx/PASS1.KSS",
         .bitmap = "/prog/PASS1.bmp",
         .png = "/prog/PASS1.png"},
        {.folder = "/prog/",
         .log = "/rx/notes",
         .bitmap = "/prog/notes.bmp",
         .png = "/prog/notes.png"},
        {.folder = "/prog/",
         .log = "/rx/bmp1.txt",
         .bitmap = "/prog/bmp1.bmp",
         .png = "/prog/png1.png"},
        // The folder text is never changed.
        {.folder = "/data/kss.bmp/",
         .log = "/data/kss.bmp/p.kss",
         .bitmap = "/data/kss.bmp/p.bmp",
         .png = "/data/kss.bmp/p.png"},
        {.folder = "", .log = "/rx/pass1.kss", .bitmap = "pass1.bmp", .png = "pass1.png"},
        // Never a log of the loading.
        {.folder = "/rx/",
         .log = "/rx/pass1.kss",
         .loading = {"/rx/pass1.bmp"},
         .bitmap = "/rx/pass1.bmp.bmp",
         .png = "/rx/pass1.png.png"},
        {.folder = "/rx/",
         .log = "/rx/pass1.kss",
         .loading = {"/rx/pass1.png"},
         .bitmap = "/rx/pass1.bmp",
         .png = "/rx/pass1.png.png"},
    };
    // Each case's loading also gets its own log, so only the listed extra logs can collide with a
    // result.
    for (const auto& c : cases) {
        std::vector<std::string> loading = c.loading;
        loading.push_back(c.log);
        // The folder text is prefixed exactly as given, so an empty folder yields the bare name.
        const ScreenshotPaths paths = ScreenshotPathsFor(c.folder, c.log, loading);
        EXPECT_EQ(paths.bitmap, c.bitmap) << c.folder << " " << c.log;
        EXPECT_EQ(paths.png, c.png) << c.folder << " " << c.log;
    }
}

}  // namespace
}  // namespace hk
