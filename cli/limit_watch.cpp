/*
 * Checks every channel of each beacon against loaded limits. For each value outside its range it
 * writes a line on the error stream, and it remembers whether any value reached red.
 * LoadLimitWatch reads the limits file first and reports an unreadable file, bad lines and a cut
 * file. It then builds the watch, whose line prefix can clear a standing progress line.
 */
#include "limit_watch.h"

#include "channel_table.h"
#include "crossing_text.h"
#include "display_text.h"
#include "limits_file.h"
#include "one_line_text.h"

namespace hk::cli {

namespace {

// The length of "yyyy-MM-dd HH:mm:ss", the date and time a receive stamp begins with.
constexpr std::size_t kRxTimeLength = 19;

}  // namespace

std::string CrossingLine(const BeaconRecord& record, std::uint64_t index, int channel,
                         const LimitCheck& check) {
    // Only the first 19 characters are shown, so anything after the time is dropped.
    const std::string received =
        record.RxText.empty()
            ? std::string("at no known time")
            : OneLineText(std::string_view(record.RxText).substr(0, kRxTimeLength));
    return "beacon " + std::to_string(index) + ", received " + received + ": " +
           std::string(kChannels[static_cast<std::size_t>(channel)].caption) + ' ' +
           CrossingText(channel, record.Values[static_cast<std::size_t>(channel)], check, ".");
}

void LimitWatch::Check(const BeaconRecord& record, std::uint64_t index) {
    // Beacons the limits do not apply to, as LimitsApplyTo decides, produce no lines at all.
    if (!LimitsApplyTo(record)) {
        return;
    }
    // Each channel number indexes both kChannels and the record's Values.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const LimitCheck check =
            CheckValue(limits_.For(channel), record.Values[static_cast<std::size_t>(channel)]);
        if (check.level == LimitLevel::InRange) {
            continue;
        }
        // This flag is sticky: after one red crossing it stays true for all later beacons.
        redCrossed_ = redCrossed_ || check.level == LimitLevel::Red;
        *err_ << linePrefix_ << CrossingLine(record, index, channel, check) << '\n';
    }
}

std::optional<LimitWatch> LoadLimitWatch(const std::string& path, std::ostream& err,
                                         const std::string& messagePrefix, bool progressShown) {
    const LimitsFile file = ReadLimitsFile(path);
    // An unreadable file gives no watch at all, unlike bad lines, which are only skipped.
    if (file.failure) {
        err << messagePrefix << "cannot read the limits file " << OneLineText(path) << ": "
            << file.failure->text << '\n';
        return std::nullopt;
    }
    for (const std::string& problem : file.parsed.problems) {
        err << messagePrefix << OneLineText(path) << ' ' << OneLineText(problem)
            << ": the line is ignored\n";
    }
    // A cut file is reported but still used with the limits that were parsed.
    if (file.cut) {
        err << messagePrefix << OneLineText(path) << ' ' << LimitsCutText() << '\n';
    }
    // A crossing told while the progress line stands takes its place.
    return LimitWatch(file.parsed.limits, err, (progressShown ? "\r\x1b[K" : "") + messagePrefix);
}

}  // namespace hk::cli
