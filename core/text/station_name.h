#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "failure.h"

namespace hk {

// The longest station name taken.
inline constexpr std::size_t kStationNameMaxLength = 32;

// Why a station's name (a call sign such as "DL1ABC-2") cannot be used, if it cannot: it
// is sent to servers and may name files and folders, so it holds only letters, digits, "-",
// "_" and "." (not first), at most kStationNameMaxLength of them.
std::optional<Failure> StationNameProblem(std::string_view name);

}  // namespace hk
