#pragma once

#include <cstddef>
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
    // Why the file gave fewer settings than it holds, for the status line; empty when it
    // gave them all or is missing.
    std::string problem;
};

// The most of conf.ini that is read; settings further on are ignored.
inline constexpr std::size_t kMaxConfigBytes = 64 * 1024;

// The settings made by the text of conf.ini, line by line (CR LF or LF line ends); when a key
// occurs more than once the last line wins.
ConfigSettings ParseConfig(std::string_view text);

// Reads conf.ini; a missing or unreadable file, or one that is not a regular file, makes no
// settings.
ConfigSettings ReadConfigFile(const std::string& path);

}  // namespace hk
