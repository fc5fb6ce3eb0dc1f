#include "jsonl_writer.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "beacon_decoder.h"
#include "channel_table.h"
#include "latin1.h"

namespace hk {

std::string BeaconJsonLine(const BeaconRecord& record, std::uint64_t index,
                           const std::string& file) {
    nlohmann::ordered_json line;
    line["index"] = index;
    line["file"] = file;
    line["rx_time"] = Latin1ToUtf8(record.RxText);
    line["obc_time"] = record.ObcTime;
    line["address"] = Latin1ToUtf8(record.Address);
    const char* spacecraft = SpacecraftName(record.Address);
    line["spacecraft"] = spacecraft ? nlohmann::ordered_json(spacecraft) : nullptr;
    line["hex"] = record.HexText;
    auto& values = line["values"] = nlohmann::ordered_json::array();
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const double value = record.Values[static_cast<std::size_t>(channel)];
        // Counters are written as whole numbers; the shortest round-trip form covers the rest.
        if (kChannels[static_cast<std::size_t>(channel)].form == DisplayForm::Integer &&
            value == std::trunc(value) && std::fabs(value) < 9e15) {
            values.push_back(static_cast<std::int64_t>(value));
        } else {
            values.push_back(value + 0.0);
        }
    }
    // Invalid bytes can only come from a file name; they are replaced, never fatal.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace hk
