/*
 * Turns the text of conf.ini into ConfigSettings. ParseConfig splits the text into lines, and
 * ApplyLine sets IMAGE_PATH or SCREENSHOT from each line. ReadConfigFile reads at most
 * kMaxConfigBytes of the file and records in problem why settings may be lacking.
 */
#include "config_file.h"

#include <algorithm>

#include "regular_file_text.h"

namespace hk {

namespace {

// Trims spaces only, so tabs stay part of the key or value; a text of nothing but spaces gives an
// empty view.
std::string_view TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Only ASCII letters are folded, so "image_path" matches "IMAGE_PATH" while bytes above 127 must
// match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return upper(x) == upper(y); });
}

void ApplyLine(std::string_view line, ConfigSettings& settings) {
    // Only the very first character makes a comment.
    if (line.empty() || line.front() == '#') {
        return;
    }
    // The first '=' splits the line, so a value may itself hold '='; a line with none is ignored.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    const std::string_view key = TrimSpaces(line.substr(0, equals));
    const std::string_view value = TrimSpaces(line.substr(equals + 1));
    if (EqualsIgnoringCase(key, "IMAGE_PATH")) {
        // A file name ends at a NUL byte: the folder meant cannot be known.
        if (value.find('\0') != std::string_view::npos) {
            settings.problem = "conf.ini: IMAGE_PATH holds a NUL byte and is not used";
            // An earlier IMAGE_PATH line, if any, keeps its value.
            return;
        }
        settings.imagePath = std::string(value);
    } else if (EqualsIgnoringCase(key, "SCREENSHOT")) {
        // Any value but YES, in any case, turns the button off; keys other than these two are
        // ignored.
        settings.screenshotButton = EqualsIgnoringCase(value, "YES");
    }
}

}  // namespace

ConfigSettings ParseConfig(std::string_view text) {
    ConfigSettings settings;
    // Editors that save UTF-8 may put a byte-order mark before the first key.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        // A last line without a newline is still applied.
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ApplyLine(line, settings);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return settings;
}

ConfigSettings ReadConfigFile(const std::string& path) {
    const RegularFileText file = ReadRegularFileText(path, kMaxConfigBytes);
    // A missing file is no problem: the settings stay empty and problem stays empty.
    if (file.failure && file.failure->cause == Cause::Missing) {
        return {};
    }
    if (file.failure) {
        ConfigSettings none;
        none.problem = "conf.ini not read: " + file.failure->text;
        return none;
    }
    ConfigSettings settings = ParseConfig(file.text);
    // A problem from parsing, such as a NUL byte, is kept over this one; with the 64 KiB limit the
    // text reads "read only up to 64 KiB".
    if (file.cut && settings.problem.empty()) {
        settings.problem = "conf.ini read only up to " + std::to_string(kMaxConfigBytes / 1024) +
                           " KiB: the rest is ignored";
    }
    return settings;
}

}  // namespace hk
