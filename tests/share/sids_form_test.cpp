/*
 * Checks what the share sender posts for a beacon to a local form server. It covers the timestamp
 * turned into ISO UTC with milliseconds, the position written as hemisphere degrees to six places,
 * and every field of the form as a real server decodes it. It also checks, case by case and
 * against their ranges, the parsers behind the share settings: locator, NORAD assignment, station
 * name and server URL. The sender tests each start a fresh ShareSender with its own temporary
 * spool folder, but within a test they share one FormServer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "form_server.h"
#include "hex_text.h"
#include "program_info.h"
#include "receive_stamp.h"
#include "share_fixture.h"
#include "share_settings.h"
#include "sids_form.h"
#include "station_name.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::BeaconBuilder;
using testkit::FormServer;
using testkit::LogBuilder;
using testkit::TempFolder;

// Each case pairs a receive stamp with the ISO text SidsTimestamp must give, or nullopt when it
// must refuse. A fraction is cut to milliseconds, not rounded, so .123456 gives .123. Text after
// the seconds is accepted. Dates are checked against the calendar, so February 29 passes in 2024
// but not in 2026.
TEST(SidsTimestamp, ReceiveStampsBecomeIsoUtcWithMilliseconds) {
    const struct {
        const char* stamp;
        std::optional<std::string> iso;
    } cases[] = {
        {"2026-03-02 23:06:40", "2026-03-02T23:06:40.000Z"},
        {"2026-03-02 23:06:40 UTC station 2", "2026-03-02T23:06:40.000Z"},
        {"2026-03-02 23:06:40.25", "2026-03-02T23:06:40.250Z"},
        {"2026-03-02 23:06:40.123456", "2026-03-02T23:06:40.123Z"},
        {"2024-02-29 00:00:00", "2024-02-29T00:00:00.000Z"},
        {"2026-02-29 00:00:00", std::nullopt},
        {"2026-13-01 00:00:00", std::nullopt},
        {"2026-03-02 24:00:00", std::nullopt},
        {"2026-03-02 23:06", std::nullopt},
        {"", std::nullopt},
        // A leap second is posted as the last millisecond before it.
        {"2016-12-31 23:59:60", "2016-12-31T23:59:59.999Z"},
        {"2016-12-31 23:59:60.5", "2016-12-31T23:59:59.999Z"},
        {"2016-12-31 23:59:61", std::nullopt},
    };
    for (const auto& c : cases) {
        // The stamp is streamed after a failed check so that the failing case can be told apart.
        EXPECT_EQ(SidsTimestamp(c.stamp), c.iso) << c.stamp;
    }
}

TEST(ShareSettings, OptionTextsAreCheckedWithTheirRanges) {
    const struct {
        const char* text;
        bool ok;
        double latitude = 0;
        double longitude = 0;
    } locators[] = {
        {"50.1109,8.6821", true, 50.1109, 8.6821},
        {"-33.9249, -70.5", true, -33.9249, -70.5},
        {"90,-180", true, 90, -180},
        {"90.0001,0", false},
        {"0,180.5", false},
        {"nan,0", false},
        {"inf,0", false},
        {"1e1,0", false},
        {"50.1109", false},
        {"50.1109,8.6821,3", false},
        {",", false},
    };
    // Latitude is taken up to ±90 and longitude up to ±180, both inclusive; 90.0001 and 180.5
    // fail. So do nan, inf, exponent notation and any count of numbers other than two. A space
    // after the comma is accepted.
    for (const auto& c : locators) {
        const ParsedLocator parsed = ParseLocator(c.text);
        // A parsed locator and a failure exclude each other: has_value() must match ok, and the
        // next check requires the failure to be unset exactly when ok holds.
        ASSERT_EQ(parsed.locator.has_value(), c.ok)
            << c.text << ": " << FailureText(parsed.failure);
        EXPECT_EQ(!parsed.failure, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed.locator->latitude, c.latitude) << c.text;
            EXPECT_EQ(parsed.locator->longitude, c.longitude) << c.text;
        }
    }
    const struct {
        const char* text;
        const char* spacecraft;
        std::uint32_t number;
    } norads[] = {
        {"PERIVANE=99001", "PERIVANE", 99001},
        {"velmorra=7", "VELMORRA", 7},
        {"VELMORRA=999999999", "VELMORRA", 999999999},
        {"VELMORRA=1000000000", "", 0},
        {"VELMORRA=0", "", 0},
        {"VELMORRA=-5", "", 0},
        {"VELMORRA=", "", 0},
        {"ISS=25544", "", 0},
        {"PERIVANE", "", 0},
    };
    // An assignment is NAME=number. The name is upper-cased, so velmorra gives VELMORRA, and the
    // number runs from 1 to 999999999. ISS=25544 is well formed but still refused.
    for (const auto& c : norads) {
        const ParsedNorad parsed = ParseNoradAssignment(c.text);
        // An empty expected spacecraft marks a case that must fail, so success is told by its
        // first character not being the terminator.
        EXPECT_EQ(!parsed.failure, *c.spacecraft != '\0') << c.text;
        if (!parsed.failure) {
            EXPECT_EQ(parsed.spacecraft, c.spacecraft) << c.text;
            EXPECT_EQ(parsed.number, c.number) << c.text;
        }
    }
    const struct {
        std::string name;
        bool ok;
    } stations[] = {{"DL1ABC", true},   {"dl1abc-2.roof_a", true}, {"", false},
                    {"DL1 ABC", false}, {"../etc", false},         {".hidden", false},
                    {"a/b", false},     {"DL1ABC\n", false},       {std::string(33, 'A'), false}};
    // Letters, digits, dash, dot and underscore pass. An empty name, a space, a slash, a newline,
    // a leading dot and 33 characters all fail.
    for (const auto& c : stations) {
        EXPECT_EQ(!StationNameProblem(c.name), c.ok) << c.name;
    }
    const struct {
        const char* url;
        bool ok;
    } urls[] = {{"https://telemetry.example.org/api/telemetry/", true},
                {"HTTP://127.0.0.1:8080/x", true},
                {"ftp://example.org/", false},
                {"file:///etc/passwd", false},
                {"https://", false},
                {"https:///path", false},
                {"https://exa mple.org/", false},
                {"http://[::1]:8080/telemetry", true},
                {"https://:8080/", false},
                {"https://[::1/", false},
                {"example.org", false}};
    // Only http and https pass, the scheme in any letter case, and each needs a host; a bracketed
    // IPv6 host with a port passes. An empty host, a space, an unclosed bracket or a missing
    // scheme fail.
    for (const auto& c : urls) {
        EXPECT_EQ(!ServerUrlProblem(c.url), c.ok) << c.url;
    }
}

// A binary stamp's milliseconds reach the server, though the receive time every output prints
// keeps to the second.
TEST(SidsForm, ReceiveTimesKeepTheirMilliseconds) {
    using namespace std::chrono;
    // Builds a binary stamp frame: the command byte, then the milliseconds since the epoch as
    // eight bytes, most significant first, with shifts from 56 down to 0 taking one byte each.
    const auto binaryStamp = [](sys_time<milliseconds> time) {
        testkit::Bytes content{kBinaryStampCommand};
        const auto count = static_cast<std::uint64_t>(time.time_since_epoch().count());
        for (int shift = 56; shift >= 0; shift -= 8) {
            content.push_back(static_cast<std::uint8_t>(count >> shift));
        }
        return content;
    };
    // 23:06:40.021 on 2026-03-02. The cases move it by -21 ms to the whole second and by +978 ms
    // to .999, the last millisecond before the printed second would change.
    const sys_time<milliseconds> received = sys_days{2026y / 3 / 2} + 23h + 6min + 40s + 21ms;
    const struct {
        const char* what;
        testkit::Bytes stamp;
        const char* rxText;
        const char* timestamp;
    } cases[] = {
        {"binary", binaryStamp(received), "2026-03-02 23:06:40", "2026-03-02T23:06:40.021Z"},
        {"binary, whole second", binaryStamp(received - 21ms), "2026-03-02 23:06:40",
         "2026-03-02T23:06:40.000Z"},
        {"binary, last millisecond", binaryStamp(received + 978ms), "2026-03-02 23:06:40",
         "2026-03-02T23:06:40.999Z"},
        {"text", testkit::TextContent("2026-03-02 23:06:40.5"), "2026-03-02 23:06:40.5",
         "2026-03-02T23:06:40.500Z"},
        {"leap second", testkit::TextContent("2016-12-31 23:59:60"), "2016-12-31 23:59:60",
         "2016-12-31T23:59:59.999Z"},
    };
    FormServer server;
    std::size_t sent = 0;
    for (const auto& c : cases) {
        // A binary stamp's milliseconds do not outlive a text stamp after it.
        const auto records =
            testkit::ReadBeacons(LogBuilder()
                                     .Frame(binaryStamp(received + 123ms))
                                     .Beacon(BeaconBuilder(kSpacecraft[0].callSign))
                                     .Frame(c.stamp)
                                     .Beacon(BeaconBuilder(kSpacecraft[0].callSign))
                                     .bytes());
        // The second record carries the case's stamp. Its RxText keeps a text stamp as written (.5
        // stays) but prints a binary one to the whole second, while the posted timestamp keeps the
        // milliseconds in both.
        ASSERT_EQ(records.size(), 2u) << c.what;
        EXPECT_EQ(records[1].RxText, c.rxText) << c.what;
        TempFolder folder;
        auto sender =
            ShareSender::Start(testkit::QuickSetup(server.Url(), folder.Path("spool"))).sender;
        ASSERT_TRUE(sender);
        sender->Offer(records[1]);
        // The server is shared across cases, so the wait is for one form more than all earlier
        // cases sent, and back() is then this case's form.
        ASSERT_TRUE(server.WaitForForms(++sent)) << c.what;
        EXPECT_EQ(server.Forms().back().at("timestamp"), c.timestamp) << c.what;
    }
}

// The position goes to six places, however many the locator was given with.
TEST(SidsForm, LocatorsAreWrittenToSixPlaces) {
    // tiny is a 1 at the 70th decimal place, far below the sixth. Both it and its negative must
    // print as 0 with the letters E and N, with no sign or W or S.
    const std::string tiny = "0." + std::string(69, '0') + "1";
    // Rounding is at the sixth place and trailing zeros are dropped. 50.11090049 gives 50.1109 and
    // 8.68210051 gives 8.682101. Rounding can reach the range's edge: 89.99999999 gives 90N and
    // -179.9999999 gives 180W. The sign only picks the letter.
    const struct {
        std::string locator;
        const char* longitude;
        const char* latitude;
    } cases[] = {
        {"50.1109,8.6821", "8.6821E", "50.1109N"},
        {tiny + "," + tiny, "0E", "0N"},
        {"-" + tiny + ",-" + tiny, "0E", "0N"},
        {"50.11090049,8.68210051", "8.682101E", "50.1109N"},
        {"-33.0000006,-70.0000004", "70W", "33.000001S"},
        {"89.99999999,-179.9999999", "180W", "90N"},
        {"-90,180", "180E", "90S"},
        {"0.000001,-0.000001", "0.000001W", "0.000001N"},
    };
    FormServer server;
    std::size_t sent = 0;
    for (const auto& c : cases) {
        const ParsedLocator parsed = ParseLocator(c.locator);
        ASSERT_TRUE(parsed.locator) << c.locator << ": " << FailureText(parsed.failure);
        TempFolder folder;
        ShareSetup setup = testkit::QuickSetup(server.Url(), folder.Path("spool"));
        setup.settings.locator = *parsed.locator;
        auto sender = ShareSender::Start(setup).sender;
        ASSERT_TRUE(sender);
        sender->Offer(testkit::StampedBeacon("2026-03-02 23:06:40", 7));
        ASSERT_TRUE(server.WaitForForms(++sent)) << c.locator;
        // Longitude and latitude are separate fields, each with its hemisphere letter after the
        // number.
        EXPECT_EQ(server.Forms().back().at("longitude"), c.longitude) << c.locator;
        EXPECT_EQ(server.Forms().back().at("latitude"), c.latitude) << c.locator;
    }
}

// A value whose text would not fit is not written at all, rather than written in part.
TEST(HemisphereDegrees, ValuesThatCannotBeWrittenGiveNothing) {
    // 1e300 and -1e100 would need hundreds of digits before the point, and NaN and HUGE_VAL have
    // no finite value, so each gives nullopt rather than clipped text.
    for (const double degrees : {1e300, -1e100, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(HemisphereDegrees(degrees, 'E', 'W'), std::nullopt) << degrees;
    }
    // -180 is still written, with W, so a negative value alone does not lead to a refusal.
    EXPECT_EQ(HemisphereDegrees(-180, 'E', 'W'), "180W");
}

// What a real server takes from the wire, field by field.
TEST(SidsForm, ServerReceivesEveryFieldAsPosted) {
    // One server takes the forms of all three cases, so Bodies().front() below is the first case's
    // raw body.
    FormServer server;
    // The third case's longitude of -0.0 must come out as 0E, not 0W.
    const struct {
        std::string_view source;
        const char* stamp;
        Locator locator;
        const char* norad;
        const char* timestamp;
        const char* longitude;
        const char* latitude;
    } cases[] = {
        {kSpacecraft[0].callSign,
         "2026-03-02 23:06:40",
         {50.1109, 8.6821},
         "99001",
         "2026-03-02T23:06:40.000Z",
         "8.6821E",
         "50.1109N"},
        {kSpacecraft[1].callSign,
         "2026-12-31 23:59:59.5",
         {-33.9249, -70.5},
         "99002",
         "2026-12-31T23:59:59.500Z",
         "70.5W",
         "33.9249S"},
        {kSpacecraft[1].callSign,
         "2027-01-01 00:00:00",
         {0, -0.0},
         "99002",
         "2027-01-01T00:00:00.000Z",
         "0E",
         "0N"},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        TempFolder folder;
        ShareSetup setup = testkit::QuickSetup(server.Url(), folder.Path("spool"));
        setup.settings.locator = c.locator;
        auto sender = ShareSender::Start(setup).sender;
        ASSERT_TRUE(sender);
        const BeaconRecord beacon = testkit::StampedBeacon(c.stamp, 7, c.source);
        sender->Offer(beacon);
        ASSERT_TRUE(server.WaitForForms(++sent)) << c.stamp;
        // Comparing whole maps also fails on any extra field, so the form must hold exactly these
        // eight. The source is DL1ABC for every case, whichever spacecraft sent the beacon.
        const std::map<std::string, std::string> expected{
            {"noradID", c.norad},          {"source", "DL1ABC"},        {"timestamp", c.timestamp},
            {"frame", PayloadHex(beacon)}, {"locator", "longLat"},      {"longitude", c.longitude},
            {"latitude", c.latitude},      {"version", kProgramVersion}};
        EXPECT_EQ(server.Forms().back(), expected) << c.stamp;
        // The frame after the KISS command byte: 246 bytes.
        EXPECT_EQ(PayloadHex(beacon).size(), 2u * 246);
        // The frame is upper-case hexadecimal with no separators, two characters per byte.
        EXPECT_EQ(PayloadHex(beacon).find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
    // The raw body keeps the order noradID, source, timestamp, frame and percent-encodes the
    // colons in the timestamp.
    const std::string body = server.Bodies().front();
    EXPECT_TRUE(
        body.starts_with("noradID=99001&source=DL1ABC&timestamp=2026-03-02T23%3A06%3A40."
                         "000Z&frame="))
        << body;
    // A space becomes +, while &, =, / and ~ and each UTF-8 byte of é are percent-encoded in
    // upper-case hex.
    EXPECT_EQ(FormEncoded("a b&c=d/é~"), "a+b%26c%3Dd%2F%C3%A9%7E");
}

}  // namespace
}  // namespace hk
