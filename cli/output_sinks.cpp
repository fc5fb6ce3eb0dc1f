#include "output_sinks.h"

#include "grid_texts.h"
#include "jsonl_writer.h"

namespace hk::cli {

void JsonlSink::OnBeacon(const BeaconRecord& record, std::uint64_t index, const std::string& file) {
    line_.Clear();
    writer_.Append(line_, record, index, file);
    line_.Append('\n');
    target().Write(line_.View());
}

void CsvSink::Begin() {
    writer_.emplace(target(), TableGridTexts(nullptr, decimalSeparator_).captions,
                    decimalSeparator_);
}

void CsvSink::OnBeacon(const BeaconRecord& record, std::uint64_t, const std::string&) {
    writer_->AddBeacon(record);
}

void TlmSink::Begin() { writer_.emplace(target()); }

void TlmSink::OnBeacon(const BeaconRecord& record, std::uint64_t index, const std::string&) {
    writer_->AddBeacon(record);
    if (index == view_) {
        onView_ = record;
    }
}

void TlmSink::End() {
    writer_->Finish(TableGridTexts(onView_ ? &*onView_ : nullptr, decimalSeparator_));
}

}  // namespace hk::cli
