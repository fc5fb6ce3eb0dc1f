#include "csv_file.h"

#include "channel_table.h"
#include "display_text.h"

namespace hk {

CsvFileWriter::CsvFileWriter(OutputTarget& target, const ChannelCaptions& captions,
                             std::string decimalSeparator)
    : target_(target), decimalSeparator_(std::move(decimalSeparator)) {
    std::string header;
    for (const std::string& caption : captions) {
        header += caption;
        header += ';';
    }
    header += kLineEnd;
    target_.Write(header);
}

void CsvFileWriter::AddBeacon(const BeaconRecord& record) {
    std::string line;
    for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
        const double value = record.Values[channel];
        line += kChannels[channel].form == DisplayForm::Integer
                    ? IntegerText(value)
                    : ShortestFixedText(value, decimalSeparator_);
        line += ';';
    }
    line += kLineEnd;
    target_.Write(line);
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
