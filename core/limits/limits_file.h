#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel_limits.h"
#include "failure.h"

namespace hk {

// What a limits file gives: the bounds of the lines that could be used, and why the others
// could not ("line 7: …"), in line order.
struct LimitsText {
    Limits limits;
    std::vector<std::string> problems;
};

// The text of limits.ini, one channel a line: CAPTION = red_low, yellow_low, yellow_high,
// red_high. Captions are compared without regard to case (a caption that several channels
// share sets them all); an empty field sets no bound; a line whose first character other than
// a space is "#" is a comment, and so is a "#" after the "=" up to the line's end (a caption
// may hold a "#"). A later line for the same channel wins.
LimitsText ParseLimits(std::string_view text);

struct LimitsFile {
    LimitsText parsed;
    // Why it was not read (Cause::Missing: there is none).
    std::optional<Failure> failure;
    // The file is longer than kMaxLimitsBytes: lines past that are not read.
    bool cut = false;
};

// The most of a limits file that is read.
inline constexpr std::size_t kMaxLimitsBytes = 64 * 1024;

// What is said of a file cut at kMaxLimitsBytes.
std::string LimitsCutText();

// Reads a limits file; a missing one sets no bounds.
LimitsFile ReadLimitsFile(const std::string& path);

// One line for a status line on what of the file could not be used ("" for nothing or no
// file): why it was not read, or its first bad line and how many more there are.
std::string LimitsFileProblem(const LimitsFile& file, std::string_view name);

}  // namespace hk
