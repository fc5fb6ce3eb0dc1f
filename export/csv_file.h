#pragma once

#include <string>
#include <string_view>

#include "grid_texts.h"
#include "output_target.h"
#include "program_state.h"

namespace hk {

// The CSV file: a header of the 102 channel captions, then one line per beacon with its 102
// values in channel order, every field followed by ";" and no field quoted. Counters and the
// other whole-number channels are written as whole numbers; every other value in fixed
// notation with the fewest digits that read back as the same double, so a spreadsheet gets
// the decoded values themselves, not the grid's two-decimal rounding. Lines end in CR LF.
//
// The window's "Write CSV File" (once InputPath is known) takes its path from
// OutputPathFor(InputPath, ".csv", logs of the loading), passes its grid's captions and the decimal
// separator the grid uses, and puts either the returned error text or the path followed by " has
// been written" into the status line (and the path into CsvPath):
//     const std::string error = WriteCsvFile(path, state, gridTexts.captions, separator);
// The batch decoder streams instead: a CsvFileWriter on an opened OutputTarget, one AddBeacon
// per beacon as it is decoded, then Close the target.
class CsvFileWriter {
  public:
    // Writes the header line.
    CsvFileWriter(OutputTarget& target, const ChannelCaptions& captions,
                  std::string decimalSeparator);

    void AddBeacon(const BeaconRecord& record);

  private:
    OutputTarget& target_;
    std::string decimalSeparator_;
};

// Writes the CSV of the beacons in slots 1..BeaconCount; returns an error text naming the path
// and the reason, or "" once the whole file is in place.
std::string WriteCsvFile(const std::string& path, const ProgramState& state,
                         const ChannelCaptions& captions, std::string_view decimalSeparator);

}  // namespace hk
