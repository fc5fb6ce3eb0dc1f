#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "beacon_record.h"
#include "field_value_texts.h"
#include "grid_texts.h"
#include "output_target.h"
#include "text_buffer.h"

namespace hk {

// The CSV file: a header of the 102 channel captions, then one line per beacon with its 102
// values in channel order, every field followed by ";" and no field quoted. Counters and the
// other whole-number channels are written as whole numbers; every other value in fixed
// notation with the fewest digits that read back as the same double, so a spreadsheet gets
// the decoded values themselves, not the grid's two-decimal rounding. Lines end in CR LF.
//
// WriteCsvFile writes a loading's stored beacons at once; a streaming caller puts a
// CsvFileWriter on an opened OutputTarget, calls AddBeacon per beacon as it is decoded, then
// closes the target.
class CsvFileWriter {
  public:
    // Writes the header line.
    CsvFileWriter(OutputTarget& target, const ChannelCaptions& captions,
                  std::string decimalSeparator);

    void AddBeacon(const BeaconRecord& record);
    // Appends the beacon's line, its end included, to out, finding the texts that texts holds
    // there. Nothing else changes, so that the lines of many beacons can be made on several
    // threads at once.
    void AppendLine(TextBuffer& out, const BeaconRecord& record,
                    const FieldValueTexts* texts = nullptr) const;
    // The texts of this file's values for AppendLine, or nothing when the decimal separator
    // is not one byte.
    std::optional<FieldValueTexts> MakeFieldValueTexts() const;

  private:
    OutputTarget& target_;
    std::string decimalSeparator_;
    TextBuffer line_;
};

// Writes the CSV of the beacons; returns an error text naming the path and the reason, or ""
// once the whole file is in place.
std::string WriteCsvFile(const std::string& path, std::span<const BeaconRecord> beacons,
                         const ChannelCaptions& captions, std::string_view decimalSeparator);

}  // namespace hk
