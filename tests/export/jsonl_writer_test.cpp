/*
 * Checks that JsonLineWriter writes, byte for byte, the line nlohmann::ordered_json dumps for the
 * same beacon. It does this for every beacon the reader finds in a generated telemetry log, and
 * for a hand-made record full of awkward texts and numbers. LibraryLine is the reference, and
 * WriterLine runs the writer into a fresh buffer.
 */
#include "jsonl_writer.h"
#include "hex_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "beacon_decoder.h"
#include "channel_table.h"
#include "kiss_reader.h"
#include "latin1.h"
#include "telemetry_generator.h"
#include "test_files.h"

namespace hk {
namespace {

// The line as the library dumps a JSON object of the beacon: the form the writer must match.
std::string LibraryLine(const BeaconRecord& record, std::uint64_t index, const std::string& file) {
    // ordered_json keeps keys in insertion order, so this is the key order the writer must follow.
    nlohmann::ordered_json line;
    line["index"] = index;
    line["file"] = file;
    line["rx_time"] = Latin1ToUtf8(record.RxText);
    line["obc_time"] = record.ObcTime;
    line["address"] = Latin1ToUtf8(record.Address);
    const char* spacecraft = SpacecraftName(record.Address);
    line["spacecraft"] = spacecraft ? nlohmann::ordered_json(spacecraft) : nullptr;
    line["hex"] = PayloadHex(record);
    auto& values = line["values"] = nlohmann::ordered_json::array();
    for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
        const double value = record.Values[channel];
        if (kChannels[channel].form == DisplayForm::Integer && value == std::trunc(value) &&
            std::fabs(value) < 9e15) {
            values.push_back(static_cast<std::int64_t>(value));
        } else {
            // Adding 0.0 turns -0.0 into 0.0, so no negative zero is written.
            values.push_back(value + 0.0);
        }
    }
    // Compact dump without ASCII escaping. The replace handler puts U+FFFD in place of bytes that
    // are not valid UTF-8, such as the 0xFF in a file name below, where the default handler would
    // throw.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string WriterLine(JsonLineWriter& writer, const BeaconRecord& record, std::uint64_t index,
                       const std::string& file) {
    TextBuffer out;
    writer.Append(out, record, index, file);
    return std::string(out.View());
}

TEST(JsonLineWriter, WritesWhatTheLibraryWritesForEveryGeneratedBeacon) {
    testkit::TempFolder folder;
    const testkit::Bytes log = testkit::MakeTelemetryLog(11, 12);
    const std::string path = folder.Write("pass.kss", std::span<const std::uint8_t>(log));
    // Neither lists nor stored beacons are kept, so each beacon reaches the test only through the
    // observer.
    Loading loading({.keepLists = false, .storeBeacons = false});
    JsonLineWriter writer;
    std::uint64_t index = 0;
    ReadObserver observer;
    observer.onBeacon = [&](const BeaconRecord& record) {
        ++index;
        // An ASSERT inside the lambda returns from the lambda only, so reading goes on after a
        // mismatch.
        ASSERT_EQ(WriterLine(writer, record, index, path), LibraryLine(record, index, path))
            << "beacon " << index;
    };
    ASSERT_TRUE(ReadKissLog(loading, path, observer).ok());
    // Guards against a log that yields too few beacons to test anything.
    EXPECT_GT(index, 400u);
}

TEST(JsonLineWriter, WritesWhatTheLibraryWritesForAwkwardTextsAndNumbers) {
    BeaconRecord record;
    record.RxText = "2026-12-12 21:00:00 \"Gr\xFCn\" \\ \x01\x7F\t";
    record.ObcTime = "";
    // The length is given, so the embedded NUL and the text after it stay in the address.
    record.Address = std::string("CQ\0    -> QX\x80PRV", 16);
    record.Payload[1] = 0xFF;
    const double awkward[] = {
        0.0,   -0.0,         1e-7,          123456789012.5,
        -1.25, 0.1,          1e300,         -5e-324,
        9e15,  4294967295.0, -2147483648.0, std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(7);
    JsonLineWriter writer;
    for (int round = 0; round < 300; ++round) {
        for (std::size_t channel = 0; channel < kChannels.size(); ++channel) {
            // Rounds 0 to 11 rotate the awkward values across channels. Later rounds use 53-bit
            // integers scaled by 2 to the power round % 40 - 50, for example -38 in round 12.
            record.Values[channel] =
                round < 12 ? awkward[(round + channel) % std::size(awkward)]
                           : std::ldexp(static_cast<double>(random() >> 11), round % 40 - 50);
        }
        // Each record is written under a plain path and one holding a quote, a newline and a byte
        // that is not valid UTF-8.
        for (const std::string file : {"/data/pass 1.kss", "/data/\"odd\"\n\xFF.kss"}) {
            ASSERT_EQ(WriterLine(writer, record, 7, file), LibraryLine(record, 7, file))
                << "round " << round << " file " << file;
        }
    }
}

}  // namespace
}  // namespace hk
