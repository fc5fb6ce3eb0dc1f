/*
 * Reads a limits file of at most kMaxLimitsBytes and parses it line by line into per-channel
 * bounds, collecting a numbered problem for each line that cannot be used. ParseLimits splits the
 * text into lines. ApplyLine trims each one, skips blanks and comments, matches the caption
 * against kChannels and hands the text after "=" to ParseBounds. ParseBounds needs four
 * comma-separated fields, each empty or a finite number, in rising order. ReadLimitsFile drops the
 * line cut by the size limit before parsing, and LimitsFileProblem reduces the outcome to one
 * status line.
 */
#include "limits_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "channel_table.h"
#include "regular_file_text.h"

namespace hk {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr int kFieldCount = 4;

// Blanks are spaces and tabs only; an all-blank line gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// ASCII-only upper-casing that does not depend on the locale, so captions compare the same
// everywhere.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameCaption(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

// from_chars takes a leading minus but not a plus, so one plus is removed first. The whole field
// must be consumed and finite, so "1.5V", "inf" and "nan" are refused, and so is a lone "+", which
// leaves nothing.
std::optional<double> Number(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The bounds of a line's value part, or the reason it has none.
struct LineBounds {
    ChannelLimits limits;
    std::string problem;
};

LineBounds ParseBounds(std::string_view values) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const auto comma = values.find(',', start);
        // With no comma left, comma - start wraps and substr takes the rest. Each comma adds a
        // field, so "a,,b" gives three fields and a trailing comma gives an empty last one.
        fields.push_back(Trim(values.substr(start, comma - start)));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (fields.size() != kFieldCount) {
        return {.limits = {},
                .problem = "4 bounds expected (red low, yellow low, yellow high, red high), not " +
                           std::to_string(fields.size())};
    }
    // Fields left empty stay unset and set no bound.
    std::array<std::optional<double>, kFieldCount> bounds;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].empty()) {
            continue;
        }
        bounds[i] = Number(fields[i]);
        if (!bounds[i]) {
            return {.limits = {}, .problem = "\"" + std::string(fields[i]) + "\" is not a number"};
        }
    }
    std::optional<double> below;
    // Each given bound is compared with the last given one before it, skipping gaps: "1, , 0.5, 2"
    // fails because 0.5 < 1. Equal bounds pass.
    for (const auto& bound : bounds) {
        if (bound && below && *bound < *below) {
            return {.limits = {},
                    .problem =
                        "bounds out of order (red low <= yellow low <= yellow high <= "
                        "red high)"};
        }
        below = bound ? bound : below;
    }
    return {.limits = {bounds[0], bounds[1], bounds[2], bounds[3]}, .problem = {}};
}

// The problem of a line that could not be used, or "".
std::string ApplyLine(std::string_view line, Limits& limits) {
    line = Trim(line);
    // "#" comments out the whole line only as its first non-blank character.
    if (line.empty() || line.front() == '#') {
        return {};
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return "no \"=\" (CAPTION = red_low, yellow_low, yellow_high, red_high)";
    }
    const std::string_view caption = Trim(line.substr(0, equals));
    std::string_view values = line.substr(equals + 1);
    // Cut at the first "#"; with none, find gives npos and the whole value part stays.
    values = values.substr(0, values.find('#'));

    std::vector<std::size_t> named;
    // Every channel with a matching caption is collected, and all of them get the same bounds.
    for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
        if (SameCaption(kChannels[channel].caption, caption)) {
            named.push_back(channel);
        }
    }
    if (named.empty()) {
        return "no channel is called \"" + std::string(caption) + "\"";
    }
    LineBounds bounds = ParseBounds(values);
    if (!bounds.problem.empty()) {
        return bounds.problem;
    }
    // Bounds are replaced only after the whole line parsed, so a bad line leaves the channel's
    // earlier bounds in place.
    for (const std::size_t channel : named) {
        limits.channels[channel] = bounds.limits;
    }
    return {};
}

}  // namespace

LimitsText ParseLimits(std::string_view text) {
    LimitsText parsed;
    // A leading UTF-8 byte-order mark is skipped so the first caption still matches.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    // Line numbers count from 1 and include blank and comment lines; a last line without a newline
    // is still read.
    for (int number = 1; !text.empty(); ++number) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (std::string problem = ApplyLine(line, parsed.limits); !problem.empty()) {
            parsed.problems.push_back("line " + std::to_string(number) + ": " + problem);
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return parsed;
}

LimitsFile ReadLimitsFile(const std::string& path) {
    const RegularFileText file = ReadRegularFileText(path, kMaxLimitsBytes);
    LimitsFile result;
    result.failure = file.failure;
    if (file.failure) {
        return result;
    }
    std::string_view text = file.text;
    if (file.cut) {
        // The line the limit cuts through could read as other bounds than it holds.
        text = text.substr(0, text.rfind('\n') + 1);
    }
    result.parsed = ParseLimits(text);
    result.cut = file.cut;
    return result;
}

std::string LimitsCutText() {
    return "read only up to " + std::to_string(kMaxLimitsBytes / 1024) +
           " KiB: the rest is ignored";
}

std::string LimitsFileProblem(const LimitsFile& file, std::string_view name) {
    // A missing file is no problem: it just sets no bounds.
    if (file.failure && file.failure->cause == Cause::Missing) {
        return {};
    }
    if (file.failure) {
        return std::string(name) + " not read: " + file.failure->text;
    }
    const std::vector<std::string>& problems = file.parsed.problems;
    if (problems.empty()) {
        return file.cut ? std::string(name) + ' ' + LimitsCutText() : std::string();
    }
    std::string text = std::string(name) + ' ' + problems.front() + ", line ignored";
    // The cut counts as one more problem: three bad lines in a cut file show the first one and
    // "(and 3 more)".
    const std::size_t more = problems.size() - 1 + (file.cut ? 1 : 0);
    if (more > 0) {
        text += " (and " + std::to_string(more) + " more)";
    }
    return text;
}

}  // namespace hk
