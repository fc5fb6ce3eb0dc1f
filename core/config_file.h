#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hk {

// What conf.ini asks for; a setting the file does not make stays empty.
struct ConfigSettings {
    // IMAGE_PATH as written (its case kept: folders on this system are case-sensitive).
    std::optional<std::string> imagePath;
    // SCREENSHOT: whether the "S" button is offered.
    std::optional<bool> screenshotButton;
};

// The settings made by the text of conf.ini, line by line (CR LF or LF line ends); when a key
// occurs more than once the last line wins.
ConfigSettings ParseConfig(std::string_view text);

// Reads conf.ini; a missing or unreadable file makes no settings.
ConfigSettings ReadConfigFile(const std::string& path);

}  // namespace hk
