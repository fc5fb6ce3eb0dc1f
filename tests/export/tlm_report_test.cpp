/*
 * Checks the text report from WriteTlmReport. It covers the golden fixture's report, the layout
 * when there are no beacons, that only beacons of the current loading are listed, and how PadRight
 * and an over-long value shape a line. Reports are read back and split into lines by CrLfLines.
 */
#include "tlm_report.h"
#include "hex_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "golden_fixture.h"
#include "program_info.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::CrLfLines;
using testkit::ReadBytes;
using testkit::TempFolder;

TEST(TlmReport, MatchesTheGoldenReport) {
    TempFolder folder;
    const auto loading = testkit::LoadGoldenFixture(folder.Path("pass1.kss"));
    // The table shows the beacon in slot kGoldenView, while the list above it holds every stored
    // beacon.
    const GridTexts grid = TableGridTexts(&loading->Beacons()[testkit::kGoldenView], ".");
    const std::string path = folder.Path("pass1.tlm");
    ASSERT_EQ(WriteTlmReport(path, loading->StoredBeacons(), grid), "");
    testkit::ExpectGolden(ReadBytes(path), "fixture.tlm");
}

TEST(TlmReport, WithoutBeaconsHoldsBannerRuleTwoEmptyLinesAndTheTable) {
    TempFolder folder;
    const std::string path = folder.Path("empty.tlm");
    ASSERT_EQ(WriteTlmReport(path, {}, TableGridTexts(nullptr, ".")), "");
    const std::vector<std::string> lines = CrLfLines(ReadBytes(path));
    // Four lines come before the table (banner, rule and two empty lines), followed by 51 table
    // rows.
    ASSERT_EQ(lines.size(), 4u + 51u);
    EXPECT_EQ(lines[0], "Velmorra/Perivane Telemetry Decoder   " + std::string(kCreditText));
    EXPECT_EQ(lines[1], std::string(63, '='));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "");
    for (std::size_t i = 4; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), 106u) << lines[i];
    }
    EXPECT_EQ(lines[4], PadRight("Phase", 52) + " |  " + PadRight("Beacon Count", 50));
    EXPECT_EQ(lines[5], PadRight("TX Count", 52) + " |  " + PadRight("RXCount", 50));
    EXPECT_EQ(lines[6], PadRight("CDH 1.5V", 42) + PadRight("V", 10) + " |  " +
                            PadRight("Radio 3.3V", 42) + PadRight("V", 8));
    EXPECT_EQ(lines.back(), PadRight("Bytes RX", 52) + " |  " + PadRight("Bytes TX", 50));
}

TEST(TlmReport, ListsOnlyTheBeaconsOfTheLoading) {
    // Slot 2 still holds a beacon of an earlier loading; the store counts one now.
    TempFolder folder;
    const auto loading = testkit::LoadingAfterAnEarlierOne(folder.path());
    const BeaconRecord& first = loading->Beacons()[1];
    const std::string path = folder.Path("one.tlm");
    ASSERT_EQ(WriteTlmReport(path, loading->StoredBeacons(), TableGridTexts(&first, ".")), "");
    const std::vector<std::string> lines = CrLfLines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 4u + 1u + 51u);
    EXPECT_EQ(lines[3], "2026-12-12 21:00:00 | " + PayloadHex(first));
    EXPECT_EQ(lines[4], "");
}

TEST(TlmReport, PadRightFillsButNeverCuts) {
    const struct {
        std::string_view text;
        std::size_t width;
        std::string expected;
    } cases[] = {
        {.text = "", .width = 8, .expected = "        "},
        {.text = "V", .width = 10, .expected = "V         "},
        {.text = "0123456789", .width = 10, .expected = "0123456789"},
        {.text = "-2147483648", .width = 10, .expected = "-2147483648"},
        {.text = "Gr\xFCn", .width = 5, .expected = "Gr\xFCn "},
    };
    for (const auto& c : cases) {
        // Width counts bytes, so the four-byte "Gr\xFCn" gets one space to reach 5.
        EXPECT_EQ(PadRight(c.text, c.width), c.expected) << c.text;
    }
}

TEST(TlmReport, ATextLongerThanItsColumnShiftsTheRestOfItsLine) {
    TempFolder folder;
    GridTexts grid = TableGridTexts(nullptr, ".");
    grid.values[0] = "-2147483648";
    const std::string path = folder.Path("long.tlm");
    ASSERT_EQ(WriteTlmReport(path, {}, grid), "");
    const std::vector<std::string> lines = CrLfLines(ReadBytes(path));
    ASSERT_GE(lines.size(), 5u);
    // The label keeps its 32 columns and the 11-character value overflows its 10-column field by
    // one, so the line grows from 106 to 107.
    EXPECT_EQ(lines[4], PadRight("Phase", 32) + "-2147483648" + std::string(10, ' ') + " |  " +
                            PadRight("Beacon Count", 50));
    EXPECT_EQ(lines[4].size(), 107u);
}

}  // namespace
}  // namespace hk
