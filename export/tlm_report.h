#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "grid_texts.h"
#include "output_target.h"
#include "program_state.h"

namespace hk {

// The TLM report: a banner, the rule, an empty line, one line per beacon (receive stamp and
// hex dump), an empty line and the channel table of the beacon on view in two columns.
// Texts are written byte for byte (Latin-1, one byte per character); every line ends in CR LF.
//
// The window's "Write TLM File" (once InputPath is known) takes its path from
// OutputPathFor(InputPath, ".tlm", logs of the loading), passes its grid's texts (captions, value
// boxes, unit labels as shown, in Latin-1) and its state, and puts either the returned error text
// or the path followed by " has been written" into the status line (and the path into TlmPath):
//     const std::string error = WriteTlmReport(path, state, gridTexts);
// The batch decoder streams instead: a TlmReportWriter on an opened OutputTarget, one
// AddBeacon per beacon as it is decoded, Finish with the table texts, then Close the target.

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

// Writes the report of the beacons in slots 1..BeaconCount; returns an error text naming the
// path and the reason, or "" once the whole report is in place.
std::string WriteTlmReport(const std::string& path, const ProgramState& state,
                           const GridTexts& grid);

}  // namespace hk
