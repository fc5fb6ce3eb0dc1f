#include "jsonl_writer.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "beacon_decoder.h"
#include "channel_table.h"
#include "latin1.h"

namespace hk {

namespace {

using Json = nlohmann::ordered_json;

// Invalid bytes can only come from a file name; they are replaced, never fatal.
std::string Dumped(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Printable ASCII other than the quote and the backslash stands in JSON as it is.
bool IsPlain(const std::string& text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
            return false;
        }
    }
    return true;
}

void AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    out += text;
    out += '"';
}

// Counters are written as whole numbers; the shortest round-trip form covers the rest.
bool IsWholeCounter(std::size_t channel, double value) {
    return kChannels[channel].form == DisplayForm::Integer && value == std::trunc(value) &&
           std::fabs(value) < 9e15;
}

}  // namespace

JsonLineWriter::JsonLineWriter()
    : numbers_(kChannels.size(),
               [](std::size_t /*channel*/, double value) { return Dumped(Json(value + 0.0)); }) {}

void JsonLineWriter::AppendText(std::string& out, const std::string& latin1) {
    if (IsPlain(latin1)) {
        AppendQuoted(out, latin1);
    } else {
        out += Dumped(Json(Latin1ToUtf8(latin1)));
    }
}

void JsonLineWriter::Append(std::string& out, const BeaconRecord& record, std::uint64_t index,
                            const std::string& file) {
    if (file != file_ || fileJson_.empty()) {
        file_ = file;
        fileJson_ = Dumped(Json(file));
    }
    char number[32];
    out += "{\"index\":";
    out.append(number, std::to_chars(number, number + sizeof number, index).ptr);
    out += ",\"file\":";
    out += fileJson_;
    out += ",\"rx_time\":";
    AppendText(out, record.RxText);
    out += ",\"obc_time\":";
    AppendText(out, record.ObcTime);
    out += ",\"address\":";
    AppendText(out, record.Address);
    out += ",\"spacecraft\":";
    const char* spacecraft = SpacecraftName(record.Address);
    if (spacecraft) {
        AppendQuoted(out, spacecraft);
    } else {
        out += "null";
    }
    out += ",\"hex\":";
    AppendQuoted(out, record.HexText);
    out += ",\"values\":[";
    for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
        if (channel > 0) {
            out += ',';
        }
        const double value = record.Values[channel];
        if (IsWholeCounter(channel, value)) {
            out.append(number, std::to_chars(number, number + sizeof number,
                                             static_cast<std::int64_t>(value))
                                   .ptr);
        } else {
            numbers_.Append(out, channel, value);
        }
    }
    out += "]}";
}

}  // namespace hk
