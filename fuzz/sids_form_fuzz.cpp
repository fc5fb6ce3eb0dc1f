// The SiDS form read back by a decoder of its own: for any frame bytes, receive time, position
// and call sign, the form gives back exactly the fields that went in, each encoded as
// application/x-www-form-urlencoded allows, the position to six places of the value given.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frame_processor.h"
#include "fuzz_input.h"
#include "program_info.h"
#include "sids_form.h"

namespace {

using hk::fuzz::Fail;

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;  // the form writes upper-case hex only
}

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

std::string Decoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) {
                Fail("a % in the form is not followed by two upper-case hex digits");
            }
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            const char byte = static_cast<char>(high * 16 + low);
            if (IsUnreserved(byte) || byte == ' ') {
                Fail("a byte is escaped that the form writes as it is");
            }
            decoded += byte;
            i += 2;
        } else if (IsUnreserved(c)) {
            decoded += c;
        } else {
            Fail("the form holds a byte that must be escaped");
        }
    }
    return decoded;
}

std::vector<std::pair<std::string, std::string>> Fields(std::string_view form) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (std::size_t start = 0; start <= form.size();) {
        const std::size_t end = std::min(form.find('&', start), form.size());
        const std::string_view field = form.substr(start, end - start);
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            Fail("a field of the form has no =");
        }
        fields.emplace_back(Decoded(field.substr(0, equals)), Decoded(field.substr(equals + 1)));
        start = end + 1;
    }
    return fields;
}

double TakeDouble(hk::fuzz::FuzzInput& input) {
    const auto bytes = input.Take(sizeof(double));
    double value = 0;
    std::memcpy(&value, bytes.data(), bytes.size());
    return value;
}

// The position's text: whole degrees, at most six places, a letter of the two.
void CheckDegrees(const std::string& text, double degrees, char positive, char negative) {
    const std::size_t dot = text.find('.');
    const std::size_t digits = text.size() - 1;
    if (text.size() < 2 || (text.back() != positive && text.back() != negative) ||
        text.find_first_not_of("0123456789.") != digits ||
        (dot != std::string::npos &&
         (digits - dot - 1 > 6 || digits - dot - 1 == 0 || text[digits - 1] == '0' || dot == 0))) {
        Fail("a position is not written as degrees to six places: " + text);
    }
    const double written = std::stod(text.substr(0, digits)) * (text.back() == negative ? -1 : 1);
    // Six places round by half a millionth at most; doubles this large carry an error of
    // their own.
    const double allowed = 0.5e-6 + 1e-15 * std::fabs(degrees) + 1e-12;
    if (std::fabs(degrees) <= 1e9 && std::fabs(written - degrees) > allowed) {
        Fail("a position is written as another: " + text);
    }
    if (written == 0 && text.back() != positive) {
        Fail("no position takes the negative letter: " + text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hk::fuzz::FuzzInput input(data, size);
    hk::SharedFrame frame;
    frame.norad = static_cast<std::uint32_t>(input.Word()) << 16 | input.Word();
    const std::uint16_t millisecondChoice = input.Word();
    const std::optional<std::uint16_t> milliseconds =
        millisecondChoice < 1000 ? std::optional<std::uint16_t>(millisecondChoice) : std::nullopt;
    hk::ShareSettings settings;
    settings.locator.latitude = TakeDouble(input);
    settings.locator.longitude = TakeDouble(input);
    const std::string stamp = input.Text();
    settings.station = input.Text();
    hk::AssignHex(frame.hex, input.Rest());

    const std::optional<std::string> timestamp = hk::SidsTimestamp(stamp, milliseconds);
    if (timestamp) {
        const std::string& t = *timestamp;
        if (t.size() != 24 || t[10] != 'T' || t[19] != '.' || t.back() != 'Z' ||
            t.substr(17, 2) > "59" || t.substr(0, 10) != stamp.substr(0, 10)) {
            Fail("a receive time is not ISO 8601 UTC with milliseconds: " + t);
        }
    }
    // Any text at all goes through the form unchanged.
    frame.timestamp = timestamp.value_or(stamp);

    const std::optional<std::string> form = hk::SidsForm(frame, settings);
    const auto longitude = hk::HemisphereDegrees(settings.locator.longitude, 'E', 'W');
    const auto latitude = hk::HemisphereDegrees(settings.locator.latitude, 'N', 'S');
    for (const double degrees : {settings.locator.longitude, settings.locator.latitude}) {
        if (std::isfinite(degrees) && std::fabs(degrees) <= 180 &&
            !hk::HemisphereDegrees(degrees, '+', '-')) {
            Fail("a position within the world cannot be written");
        }
    }
    if (form.has_value() != (longitude && latitude)) {
        Fail("a form is made without its position, or none with it");
    }
    if (!form) {
        return 0;
    }
    CheckDegrees(*longitude, settings.locator.longitude, 'E', 'W');
    CheckDegrees(*latitude, settings.locator.latitude, 'N', 'S');
    const std::vector<std::pair<std::string, std::string>> expected{
        {"noradID", std::to_string(frame.norad)},
        {"source", settings.station},
        {"timestamp", frame.timestamp},
        {"frame", frame.hex},
        {"locator", "longLat"},
        {"longitude", *longitude},
        {"latitude", *latitude},
        {"version", hk::kProgramVersion},
    };
    if (Fields(*form) != expected) {
        Fail("the form read back gives other fields than went in");
    }
    return 0;
}
