/*
 * Writes the CSV header when constructed, then one line per beacon to the shared OutputTarget.
 * AppendLine picks each value's text in order: PutIntegerText for whole-number channels, then a
 * matching FieldValueTexts entry when a table is given, then the in-place shortest form for a
 * one-byte separator, else a built string for a longer separator. AddBeacon reuses line_, so the
 * writer's own lines are made one at a time.
 */
#include "csv_file.h"

#include "channel_table.h"
#include "display_text.h"

namespace hk {

CsvFileWriter::CsvFileWriter(OutputTarget& target, const ChannelCaptions& captions,
                             std::string decimalSeparator)
    : target_(target), decimalSeparator_(std::move(decimalSeparator)) {
    // Every caption is followed by ';', the last one too, just as every value field is.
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
    AppendLine(line_, record);
    target_.Write(line_.View());
}

std::optional<FieldValueTexts> CsvFileWriter::MakeFieldValueTexts() const {
    // The tables' texts are made by PutShortestFixedText, which takes the separator as a single
    // char.
    if (decimalSeparator_.size() != 1) {
        return std::nullopt;
    }
    const char separator = decimalSeparator_[0];
    return FieldValueTexts([separator](char* out, double value) {
        return PutShortestFixedText(out, value, separator);
    });
}

void CsvFileWriter::AppendLine(TextBuffer& out, const BeaconRecord& record,
                               const FieldValueTexts* texts) const {
    const bool oneByteSeparator = decimalSeparator_.size() == 1;
    for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
        const double value = record.Values[channel];
        if (kChannels[channel].form == DisplayForm::Integer) {
            out.EndAt(PutIntegerText(out.Room(kIntegerTextRoom), value));
        } else if (texts && texts->Append(out, channel, record)) {
        } else if (oneByteSeparator) {
            // A one-byte separator lets the text go straight into the buffer; a longer one goes
            // through a returned string.
            out.EndAt(PutShortestFixedText(out.Room(kShortestFixedTextRoom), value,
                                           decimalSeparator_[0]));
        } else {
            out.Append(ShortestFixedText(value, decimalSeparator_));
        }
        out.Append(';');
    }
    out.Append(kLineEnd);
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
