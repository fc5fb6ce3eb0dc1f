/*
 * Builds the receive log shared by the golden report and CSV tests, writes it to disk, loads it
 * into a Loading, and compares output text with golden files. PatternBeacon fills every channel
 * through PatternRaw, so each field gets a value derived from its channel and a seed.
 * GoldenFixtureLog then overrides chosen channels before LogBuilder strings the beacons, a
 * non-beacon frame and two stamps together. The loaders check their own setup with EXPECT, so a
 * broken fixture fails the calling test, and ExpectGolden either rewrites a golden file or names
 * the first line that differs.
 */
#include "golden_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "channel_table.h"
#include "kiss_reader.h"
#include "test_files.h"

namespace hk::testkit {

namespace {

// A spread of raw values over each field's whole range, signs included.
std::int64_t PatternRaw(int channel, int seed) {
    // Unsigned 64-bit arithmetic, so the products below wrap rather than overflow. For channel 0
    // and seed 1, spread is 104729 + 12345 = 117074; a Byte field then takes 117074 % 256 = 82,
    // and a Temp12 field takes 117074 % 4096 - 2048 = 338.
    const std::uint64_t spread = static_cast<std::uint64_t>(channel) * 7919u +
                                 static_cast<std::uint64_t>(seed) * 104729u + 12345u;
    switch (kChannels[static_cast<std::size_t>(channel)].reader) {
        case FieldReader::Byte:
            return static_cast<std::int64_t>(spread % 256);
        case FieldReader::U16:
            return static_cast<std::int64_t>(spread * 37 % 65536);
        case FieldReader::S16:
            // Subtracting half the span moves the unsigned draw into the signed range, here -32768
            // to 32767; the same step gives -2048 to 2047 for Temp12 and the full signed 32-bit
            // range for S32.
            return static_cast<std::int64_t>(spread * 37 % 65536) - 32768;
        case FieldReader::Temp12:
            return static_cast<std::int64_t>(spread % 4096) - 2048;
        case FieldReader::U32:
            return static_cast<std::int64_t>(spread * 2654435761u % 4294967296u);
        case FieldReader::S32:
            return static_cast<std::int64_t>(spread * 2654435761u % 4294967296u) - 2147483648;
    }
    // Reached only by a reader value outside the listed cases.
    return 0;
}

std::string GoldenPath(std::string_view goldenName) {
    return (std::filesystem::path(HK_GOLDEN_FOLDER) / goldenName).string();
}

BeaconBuilder PatternBeacon(std::string_view source, int seed) {
    BeaconBuilder beacon(source);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        beacon.ChannelRaw(channel, PatternRaw(channel, seed));
    }
    return beacon;
}

}  // namespace

Bytes GoldenFixtureLog() {
    BeaconBuilder perivane = PatternBeacon("QX0PRV", 1);
    // Channels set after PatternBeacon overwrite the pattern's values for those channels only.
    perivane.ObcSeconds(850'000'000).ChannelRaw(1, 1201).ChannelRaw(6, RawForValue(6, 8.1));

    BeaconBuilder velmorra = PatternBeacon("QX0VLM", 2);
    velmorra.ObcSeconds(850'003'200)
        .ChannelRaw(4, 1024)  // 0.625 V: shown 0.63, written 0.625
        .ChannelRaw(12, -81)  // -20.25 C
        .ChannelRaw(94, -5)
        .ChannelRaw(99, 0)  // RSSI -0
        .ChannelRaw(100, 3'000'000'000);

    BeaconBuilder other = PatternBeacon("QX0ZZZ", 3);

    LogBuilder log;
    log.TimeStamp("2026-12-12 20:47:16")
        .Beacon(perivane)
        .Frame(TextContent("QX0ABC>APRS:hello"))
        .TimeStamp("2026-12-12 20:51:02 Gr\xFCnwald")
        .Beacon(velmorra)
        .Beacon(other);
    // The text frame between the beacons is other traffic; LoadGoldenFixture expects three
    // beacons, so it must not count as one.
    return log.bytes();
}

std::string WriteGoldenFixtureLog(const std::string& path) {
    const Bytes bytes = GoldenFixtureLog();
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

std::unique_ptr<Loading> LoadGoldenFixture(const std::string& path) {
    auto loading = std::make_unique<Loading>();
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_TRUE(ReadKissLog(*loading, WriteGoldenFixtureLog(path)).ok());
    EXPECT_EQ(loading->BeaconCount(), kGoldenBeaconCount);
    return loading;
}

std::unique_ptr<Loading> LoadingAfterAnEarlierOne(const std::string& folder) {
    auto loading = std::make_unique<Loading>();
    auto readInto = [&](const std::string& name, const LogBuilder& log) {
        const Bytes& bytes = log.bytes();
        const std::string path = folder + "/" + name;
        WriteBytes(path, std::string(bytes.begin(), bytes.end()));
        EXPECT_TRUE(ReadKissLog(*loading, path).ok());
    };
    readInto("earlier.kss", LogBuilder()
                                .TimeStamp("2026-12-11 08:00:00")
                                .Beacon(BeaconBuilder().U16(28, 1))
                                .Beacon(BeaconBuilder().U16(28, 8)));
    // Begin starts a new loading in the same object, so after the later read the count is 1 while
    // slot 2 still holds the earlier loading's second beacon, recognised by its value 8.
    loading->Begin();
    readInto("later.kss",
             LogBuilder().TimeStamp("2026-12-12 21:00:00").Beacon(BeaconBuilder().U16(28, 7)));
    EXPECT_EQ(loading->BeaconCount(), 1);
    EXPECT_EQ(loading->Beacons()[2].Values[1], 8);
    return loading;
}

std::string ReadGolden(std::string_view goldenName) { return ReadBytes(GoldenPath(goldenName)); }

void ExpectGolden(const std::string& actual, std::string_view goldenName) {
    // With HK_UPDATE_GOLDEN set to 1, the output replaces the golden file and no comparison is
    // made, so the test passes.
    if (const char* update = std::getenv("HK_UPDATE_GOLDEN"); update && *update == '1') {
        WriteBytes(GoldenPath(goldenName), actual);
        return;
    }
    const std::string expected = ReadGolden(goldenName);
    if (actual == expected) {
        return;
    }
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i]) {
            break;
        }
        if (actual[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    const auto lineOf = [&](const std::string& text) {
        return text.substr(lineStart, text.find('\n', lineStart) - lineStart + 1);
    };
    // PrintToString quotes each line and shows control bytes, such as a stray carriage return,
    // that would otherwise be invisible.
    ADD_FAILURE() << goldenName << " differs in line " << line
                  << "\n expected: " << testing::PrintToString(lineOf(expected))
                  << "\n   actual: " << testing::PrintToString(lineOf(actual));
}

}  // namespace hk::testkit
