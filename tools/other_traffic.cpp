/*
 * Builds the KISS content of AX.25 UI frames for traffic the logger hears besides our spacecraft's
 * beacons: canned amateur reports, a beacon-shaped frame from a foreign sender, and command
 * acknowledgements. Each builder makes an information field and hands it to UiFrameContent, which
 * adds the framing and addresses. Random draws come from the caller's SimRandom, so the order of
 * calls decides the bytes.
 */
#include "other_traffic.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "beacon_decoder.h"

namespace hk::testkit {

namespace {

struct Report {
    std::string_view callSign;
    std::uint8_t ssid;
    std::string_view text;
};

// AmateurReport picks one of these at random and puts its text into the information field
// unchanged.
constexpr Report kReports[] = {
    {"QX3KBD", 7, "=4652.10N/00828.50E-Portable station, 73"},
    {"QX1MEW", 0, ">Listening on 145.825 through the birds"},
    {"QX4TAL", 9, "!5130.22N/00007.60W>Mobile, QSL via bureau"},
    {"QX2ORN", 0, ":QX3KBD   :Thanks for the contact{17"},
    {"QX5PIK", 6, "=6012.44N/02457.91E`Field day test"},
};

constexpr std::string_view kForeignCallSign = "QX9LUM";
// Checked at compile time, so adding a spacecraft with this call sign to kSpacecraft stops the
// build.
static_assert(std::none_of(kSpacecraft.begin(), kSpacecraft.end(),
                           [](const Spacecraft& ours) {
                               return ours.callSign == kForeignCallSign;
                           }),
              "the foreign beacon must come from a sender that is not ours");
constexpr std::string_view kGroundStation = "QX0GND";
constexpr std::uint8_t kAckType = 0x0A;

void AppendAddress(Bytes& content, std::string_view callSign, std::uint8_t ssidOctet) {
    for (std::size_t i = 0; i < 6; ++i) {
        // Call signs shorter than six characters are padded with spaces, and longer ones are cut
        // to six; for example, "APRS" gives 0x82 0xA0 0xA4 0xA6 0x40 0x40.
        const char c = i < callSign.size() ? callSign[i] : ' ';
        // AX.25 shifts each address character left by one bit.
        content.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(c) << 1));
    }
    // The SSID octet goes in as given; callers build its bits.
    content.push_back(ssidOctet);
}

void AppendU16(Bytes& bytes, std::uint16_t value) {
    // High byte first.
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

// CRC-16/CCITT, as the flight software checks its command frames.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    // Starts from 0xFFFF, shifts the most significant bit first with polynomial 0x1021, and
    // applies no final XOR.
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

}  // namespace

Bytes UiFrameContent(std::string_view destination, std::string_view source, std::uint8_t sourceSsid,
                     std::span<const std::uint8_t> info) {
    Bytes content{0};
    // The source octet keeps only the low four SSID bits, shifted up one; for example, SSID 7
    // gives 0x61|0x0E = 0x6F, and SSID 17 wraps to 1, giving 0x63.
    AppendAddress(content, destination, 0xE0);
    // The last address octet has its lowest bit set.
    AppendAddress(content, source, static_cast<std::uint8_t>(0x61 | (sourceSsid & 0x0F) << 1));
    content.push_back(0x03);
    content.push_back(0xF0);
    content.insert(content.end(), info.begin(), info.end());
    return content;
}

Bytes AmateurReport(SimRandom& random) {
    // Int includes both ends, so the highest index is size - 1.
    const Report& report = kReports[random.Int(0, std::size(kReports) - 1)];
    const Bytes info(report.text.begin(), report.text.end());
    return UiFrameContent("APRS", report.callSign, report.ssid, info);
}

Bytes ForeignBeacon(SimRandom& random) {
    BeaconBuilder beacon(kForeignCallSign);
    // Only the bytes after the type byte are randomised; the type byte and anything before it stay
    // as BeaconBuilder set them.
    for (int offset = kBeaconTypeOffset + 1; offset < kBeaconPayloadLength; ++offset) {
        beacon.Byte(offset, static_cast<std::uint8_t>(random.Int(0, 255)));
    }
    return beacon.Content();
}

Bytes CommandAck(std::string_view source, std::uint16_t operation, std::uint16_t rxCount,
                 std::uint32_t obcSeconds) {
    // Eleven bytes in all: type, operation, rxCount, the clock seconds as high then low half, and
    // the CRC over the first nine, all high byte first.
    Bytes info{kAckType};
    AppendU16(info, operation);
    AppendU16(info, rxCount);
    // For example, 0x12345678 is written as 0x1234 and then 0x5678.
    AppendU16(info, static_cast<std::uint16_t>(obcSeconds >> 16));
    AppendU16(info, static_cast<std::uint16_t>(obcSeconds));
    AppendU16(info, Crc16(info));
    return UiFrameContent(kGroundStation, source, 0, info);
}

}  // namespace hk::testkit
