#pragma once

#include <array>
#include <string>

namespace hk {

inline constexpr int kChannelCount = 102;

// One decoded housekeeping beacon. Texts hold bytes as received (Latin-1).
struct BeaconRecord {
    std::array<double, kChannelCount> Values{};
    std::string Address;
    std::string ObcTime;
    std::string HexText;
    std::string RxText;
};

}  // namespace hk
