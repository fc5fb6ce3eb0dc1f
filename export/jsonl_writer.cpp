/*
 * Assembles a beacon's JSON line by appending the keys and values to a TextBuffer in the order
 * ordered_json would dump them. Plain text fields are quoted as they are; others are converted
 * from Latin-1 and dumped by the library. The file name's dumped text is cached in file_ and
 * fileJson_ between calls, so Append changes the writer.
 */
#include "jsonl_writer.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "beacon_decoder.h"
#include "channel_table.h"
#include "hex_text.h"
#include "json_number.h"
#include "latin1.h"

namespace hk {

namespace {

using Json = nlohmann::ordered_json;

// Invalid bytes can only come from a file name; they are replaced, never fatal.
std::string Dumped(const Json& json) {
    // Compact output without indentation, non-ASCII bytes left unescaped, and invalid UTF-8
    // replaced.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Printable ASCII other than the quote and the backslash stands in JSON as it is.
bool IsPlain(const std::string& text) {
    for (const char c : text) {
        // A byte of 0x80 or above fails one of the two range tests whether char is signed or not.
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
            return false;
        }
    }
    return true;
}

void AppendQuoted(TextBuffer& out, std::string_view text) {
    char* at = out.Room(text.size() + 2);
    *at++ = '"';
    at = std::copy(text.begin(), text.end(), at);
    *at++ = '"';
    out.EndAt(at);
}

// Counters are written as whole numbers; the shortest round-trip form covers the rest.
bool IsWholeCounter(std::size_t channel, double value) {
    // The 9e15 bound stays below 2^53, so the whole value converts exactly to int64. For example,
    // 12.0 on an Integer channel is written as 12, while 12.5 goes to PutJsonNumber.
    return kChannels[channel].form == DisplayForm::Integer && value == std::trunc(value) &&
           std::fabs(value) < 9e15;
}

}  // namespace

void JsonLineWriter::AppendText(TextBuffer& out, const std::string& latin1) {
    if (IsPlain(latin1)) {
        AppendQuoted(out, latin1);
    } else {
        out.Append(Dumped(Json(Latin1ToUtf8(latin1))));
    }
}

FieldValueTexts JsonLineWriter::MakeFieldValueTexts() {
    // Adding 0.0 turns -0.0 into 0.0, as Append does before PutJsonNumber, which would write
    // "-0.0".
    return FieldValueTexts([](char* out, double value) { return PutJsonNumber(out, value + 0.0); });
}

void JsonLineWriter::Append(TextBuffer& out, const BeaconRecord& record, std::uint64_t index,
                            const std::string& file, const FieldValueTexts* numbers) {
    // The name is dumped again only when it changes; an empty fileJson_ means no line has been
    // made yet.
    if (file != file_ || fileJson_.empty()) {
        file_ = file;
        fileJson_ = Dumped(Json(file));
    }
    constexpr std::size_t kNumberRoom = 24;
    out.Append("{\"index\":");
    char* at = out.Room(kNumberRoom);
    out.EndAt(std::to_chars(at, at + kNumberRoom, index).ptr);
    out.Append(",\"file\":");
    out.Append(fileJson_);
    out.Append(",\"rx_time\":");
    AppendText(out, record.RxText);
    out.Append(",\"obc_time\":");
    AppendText(out, record.ObcTime);
    out.Append(",\"address\":");
    AppendText(out, record.Address);
    out.Append(",\"spacecraft\":");
    const char* spacecraft = SpacecraftName(record.Address);
    if (spacecraft) {
        AppendQuoted(out, spacecraft);
    } else {
        out.Append("null");
    }
    out.Append(",\"hex\":");
    // Two hex digits for each byte, plus the two quotes.
    at = out.Room(2 * record.Payload.size() + 2);
    *at++ = '"';
    at = WriteHex(at, record.Payload);
    *at++ = '"';
    out.EndAt(at);
    out.Append(",\"values\":[");
    for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
        if (channel > 0) {
            out.Append(',');
        }
        const double value = record.Values[channel];
        if (IsWholeCounter(channel, value)) {
            at = out.Room(kNumberRoom);
            out.EndAt(std::to_chars(at, at + kNumberRoom, static_cast<std::int64_t>(value)).ptr);
        } else if (numbers && numbers->Append(out, channel, record)) {
        } else {
            // The lines never show a negative zero: -0.0 + 0.0 is 0.0.
            out.EndAt(PutJsonNumber(out.Room(kJsonNumberRoom), value + 0.0));
        }
    }
    out.Append("]}");
}

}  // namespace hk
