/*
 * Checks the CSV that WriteCsvFile makes from stored beacons, using the column captions from
 * TableGridTexts and a given decimal separator. It returns an empty string on success. The output
 * is compared with a golden file, with and without "," as the separator, for a loading with no
 * beacons, and for a loading read after an earlier one. Lines end in CRLF, and CrLfLines splits
 * them for comparison.
 */
#include "csv_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "golden_fixture.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::CrLfLines;
using testkit::ReadBytes;
using testkit::TempFolder;

TEST(CsvFile, MatchesTheGoldenFile) {
    TempFolder folder;
    const auto loading = testkit::LoadGoldenFixture(folder.Path("pass1.kss"));
    const std::string path = folder.Path("pass1.csv");
    ASSERT_EQ(
        WriteCsvFile(path, loading->StoredBeacons(), TableGridTexts(nullptr, ".").captions, "."),
        "");
    testkit::ExpectGolden(ReadBytes(path), "fixture.csv");
}

TEST(CsvFile, BeaconLinesTakeTheGivenDecimalSeparator) {
    // The same file as the golden one, with "," wherever a value has a fractional part.
    TempFolder folder;
    const auto loading = testkit::LoadGoldenFixture(folder.Path("pass1.kss"));
    const std::string path = folder.Path("pass1.csv");
    ASSERT_EQ(
        WriteCsvFile(path, loading->StoredBeacons(), TableGridTexts(nullptr, ".").captions, ","),
        "");
    const std::vector<std::string> lines = CrLfLines(ReadBytes(path));
    // One header line, then one line for each beacon of the fixture.
    ASSERT_EQ(lines.size(), 1u + testkit::kGoldenBeaconCount);
    std::vector<std::string> expected = CrLfLines(testkit::ReadGolden("fixture.csv"));
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t i = 1; i < expected.size(); ++i) {
        // Only the beacon lines have '.' replaced; the header is compared unchanged below, since
        // captions keep their own dots, as "CDH 1.5V" does.
        std::replace(expected[i].begin(), expected[i].end(), '.', ',');
        EXPECT_EQ(lines[i], expected[i]);
    }
    EXPECT_EQ(lines[0], expected[0]);
}

TEST(CsvFile, WithoutBeaconsHoldsTheHeaderOnly) {
    TempFolder folder;
    const std::string path = folder.Path("empty.csv");
    ASSERT_EQ(WriteCsvFile(path, {}, TableGridTexts(nullptr, ".").captions, "."), "");
    const std::vector<std::string> lines = CrLfLines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Phase;Beacon Count;TX Count;RXCount;CDH 1.5V;"));
    EXPECT_TRUE(lines[0].ends_with(";Bytes RX;Bytes TX;"));
    // The same caption can stand over several columns in a row.
    EXPECT_TRUE(lines[0].find(";EPS2 GND;EPS2 GND;EPS2 GND;EPS2 GND;") != std::string::npos);
    // Every caption is followed by ';', the last one included, so the header holds one separator
    // for each channel.
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ';'), kChannelCount);
}

TEST(CsvFile, WritesOnlyTheBeaconsOfTheLoading) {
    TempFolder folder;
    const auto loading = testkit::LoadingAfterAnEarlierOne(folder.path());
    const std::string path = folder.Path("one.csv");
    ASSERT_EQ(
        WriteCsvFile(path, loading->StoredBeacons(), TableGridTexts(nullptr, ".").captions, "."),
        "");
    const std::vector<std::string> lines = CrLfLines(ReadBytes(path));
    // The header plus a single beacon: beacons from the earlier loading are not written.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].starts_with("0;7;0;"));
}

}  // namespace
}  // namespace hk
