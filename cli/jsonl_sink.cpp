/*
 * Turns each beacon into one JSON line, ends it with a newline and writes it to the sink's output
 * target.
 */
#include "jsonl_sink.h"

#include "jsonl_writer.h"

namespace hk::cli {

void JsonlSink::OnBeacon(const BeaconRecord& record, std::uint64_t index,
                         const std::string& file) {
    std::string line = BeaconJsonLine(record, index, file);
    line += '\n';
    target_.Write(line);
}

}  // namespace hk::cli
