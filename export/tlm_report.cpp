/*
 * Writes the TLM report in three stages through an OutputTarget: the constructor writes the
 * banner, AddBeacon writes one line per beacon, and Finish writes the channel table.
 * WriteTlmReport runs them in that order on a file, then closes it. Each stage builds its text in
 * a string and writes it with one call.
 */
#include "tlm_report.h"

#include "hex_text.h"
#include "program_info.h"

namespace hk {

namespace {

constexpr std::size_t kRuleLength = 63;
constexpr std::size_t kCaptionWidth = 32;
constexpr std::size_t kValueWidth = 10;
constexpr std::size_t kLeftUnitWidth = 10;
constexpr std::size_t kRightUnitWidth = 8;

// Pairs channel left with left + 1; the left column takes 32 + 10 + 10 = 52 characters before the
// separator.
std::string TableLine(const GridTexts& grid, std::size_t left) {
    const std::size_t right = left + 1;
    std::string line = PadRight(grid.captions[left], kCaptionWidth);
    line += PadRight(grid.values[left], kValueWidth);
    line += PadRight(grid.units[left], kLeftUnitWidth);
    line += " |  ";
    line += PadRight(grid.captions[right], kCaptionWidth);
    line += PadRight(grid.values[right], kValueWidth);
    line += PadRight(grid.units[right], kRightUnitWidth);
    line += kLineEnd;
    return line;
}

}  // namespace

std::string PadRight(std::string_view text, std::size_t width) {
    std::string padded(text);
    // A text at or over the width is returned unchanged, so a long value shifts the rest of its
    // line.
    if (padded.size() < width) {
        padded.append(width - padded.size(), ' ');
    }
    return padded;
}

TlmReportWriter::TlmReportWriter(OutputTarget& target) : target_(target) {
    std::string head = "Velmorra/Perivane Telemetry Decoder   ";
    head += kCreditText;
    head += kLineEnd;
    head.append(kRuleLength, '=');
    head += kLineEnd;
    head += kLineEnd;
    target_.Write(head);
}

void TlmReportWriter::AddBeacon(const BeaconRecord& record) {
    std::string line = record.RxText;
    line += " | ";
    AppendHex(line, record.Payload);
    line += kLineEnd;
    target_.Write(line);
}

void TlmReportWriter::Finish(const GridTexts& grid) {
    std::string table(kLineEnd);
    // left takes 0, 2, 4 and so on, so each table line shows two channels.
    for (std::size_t left = 0; left < static_cast<std::size_t>(kChannelCount); left += 2) {
        table += TableLine(grid, left);
    }
    target_.Write(table);
}

std::string WriteTlmReport(const std::string& path, std::span<const BeaconRecord> beacons,
                           const GridTexts& grid) {
    OutputTarget target;
    // If the file cannot be opened, nothing is written and the open error is returned as is.
    if (std::string error = target.OpenFile(path); !error.empty()) {
        return error;
    }
    TlmReportWriter report(target);
    for (const BeaconRecord& record : beacons) {
        report.AddBeacon(record);
    }
    report.Finish(grid);
    // The report is in place only once Close commits it; the close error, if any, is the result.
    return target.Close();
}

}  // namespace hk
