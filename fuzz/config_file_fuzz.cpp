// The conf.ini parser on arbitrary text: it never fails, and a value it takes is trimmed.
#include "config_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = hk::fuzz::AsText({data, size});
    const hk::ConfigSettings settings = hk::ParseConfig(text);
    if (settings.imagePath &&
        (settings.imagePath->starts_with(' ') || settings.imagePath->ends_with(' '))) {
        hk::fuzz::Fail("IMAGE_PATH keeps spaces around it");
    }
    const hk::fuzz::MemoryFile file(text);
    const hk::ConfigSettings read = hk::ReadConfigFile(file.path());
    if (read.imagePath != settings.imagePath ||
        read.screenshotButton != settings.screenshotButton) {
        hk::fuzz::Fail("reading the file gives other settings than parsing its text");
    }
    return 0;
}
