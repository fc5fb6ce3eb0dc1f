// Output and screenshot names for arbitrary log names: never the name of a log of the loading.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "output_names.h"
#include "screenshot_names.h"

namespace {

// Compares byte for byte with each log, so a different spelling of the same path passes.
void ExpectNoLog(const std::string& name, const std::vector<std::string>& logs) {
    if (std::find(logs.begin(), logs.end(), name) != logs.end()) {
        hk::fuzz::Fail("an output named like a log: " + name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hk::fuzz::FuzzInput input(data, size);
    // The first NUL-ended text is the image folder and up to eight more are log names; an input
    // that ends first leaves no log, and the run stops.
    const std::string imageFolder = input.Text();
    std::vector<std::string> logs;
    while (!input.empty() && logs.size() < 8) {
        logs.push_back(input.Text());
    }
    if (logs.empty()) {
        return 0;
    }
    // Names are made for the last log but the whole list is passed in, so every name must avoid
    // all the logs, not only its own source.
    const std::string& last = logs.back();
    ExpectNoLog(hk::OutputPathFor(last, ".tlm", logs), logs);
    ExpectNoLog(hk::OutputPathFor(last, ".csv", logs), logs);
    const hk::ScreenshotPaths picture = hk::ScreenshotPathsFor(imageFolder, last, logs);
    ExpectNoLog(picture.bitmap, logs);
    ExpectNoLog(picture.png, logs);
    return 0;
}
