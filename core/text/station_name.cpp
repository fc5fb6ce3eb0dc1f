/*
 * Checks a station name against its rules in a fixed order (empty, too long, a leading dot, then
 * each character) and returns the first rule broken as an InvalidText failure, or nothing when all
 * hold.
 */
#include "station_name.h"

namespace hk {

namespace {

bool AllowedCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

}  // namespace

std::optional<Failure> StationNameProblem(std::string_view name) {
    if (name.empty()) {
        return InvalidText("a station name cannot be empty");
    }
    if (name.size() > kStationNameMaxLength) {
        return InvalidText("a station name has at most " + std::to_string(kStationNameMaxLength) +
                           " characters");
    }
    // The name can therefore never be "." or "..".
    if (name.front() == '.') {
        return InvalidText("a station name cannot begin with \".\"");
    }
    for (const char c : name) {
        if (!AllowedCharacter(c)) {
            return InvalidText("a station name holds only letters, digits, \"-\", \"_\" and \".\"");
        }
    }
    return std::nullopt;
}

}  // namespace hk
