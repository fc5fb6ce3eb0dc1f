#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "beacon_record.h"
#include "grid_texts.h"
#include "output_target.h"

namespace hk {

// The TLM report: a banner, the rule, an empty line, one line per beacon (receive stamp and
// hex dump), an empty line and the channel table of the beacon on view in two columns.
// Texts are written byte for byte (Latin-1, one byte per character); every line ends in CR LF.
// The table's texts are those TableGridTexts gives for the beacon on view, as the grid shows it.
//
// WriteTlmReport writes a loading's stored beacons at once; a streaming caller puts a
// TlmReportWriter on an opened OutputTarget, calls AddBeacon per beacon as it is decoded,
// Finish with the table texts, then closes the target.

// The text followed by spaces up to width characters; a longer text is kept whole.
std::string PadRight(std::string_view text, std::size_t width);

class TlmReportWriter {
  public:
    // Writes the banner, the rule and the empty line.
    explicit TlmReportWriter(OutputTarget& target);

    void AddBeacon(const BeaconRecord& record);
    // Writes the empty line and the 51 table lines; the caller then closes the target.
    void Finish(const GridTexts& grid);

  private:
    OutputTarget& target_;
};

// Writes the report of the beacons; returns an error text naming the path and the reason, or ""
// once the whole report is in place.
std::string WriteTlmReport(const std::string& path, std::span<const BeaconRecord> beacons,
                           const GridTexts& grid);

}  // namespace hk
