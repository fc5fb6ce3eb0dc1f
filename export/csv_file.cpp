#include "csv_file.h"

#include "channel_table.h"
#include "display_text.h"

namespace hk {

CsvFileWriter::CsvFileWriter(OutputTarget& target, const ChannelCaptions& captions,
                             std::string decimalSeparator)
    : target_(target),
      texts_(kChannels.size(),
             [separator = std::move(decimalSeparator)](std::size_t /*channel*/, double value) {
                 return ShortestFixedText(value, separator);
             }) {
    std::string header;
    for (const std::string& caption : captions) {
        header += caption;
        header += ';';
    }
    header += kLineEnd;
    target_.Write(header);
}

void CsvFileWriter::AddBeacon(const BeaconRecord& record) {
    line_.Clear();
    for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
        const double value = record.Values[channel];
        // Whole numbers print faster than they are found again.
        if (kChannels[channel].form == DisplayForm::Integer) {
            line_.EndAt(PutIntegerText(line_.Room(kIntegerTextRoom), value));
        } else {
            texts_.Append(line_, channel, value);
        }
        line_.Append(';');
    }
    line_.Append(kLineEnd);
    target_.Write(line_.View());
}

std::string WriteCsvFile(const std::string& path, std::span<const BeaconRecord> beacons,
                         const ChannelCaptions& captions, std::string_view decimalSeparator) {
    OutputTarget target;
    if (std::string error = target.OpenFile(path); !error.empty()) {
        return error;
    }
    CsvFileWriter csv(target, captions, std::string(decimalSeparator));
    for (const BeaconRecord& record : beacons) {
        csv.AddBeacon(record);
    }
    return target.Close();
}

}  // namespace hk
