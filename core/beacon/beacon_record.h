#pragma once

#include <array>
#include <string>

#include "channel_table.h"

namespace hk {

// One decoded housekeeping beacon. Texts hold bytes as received (Latin-1).
struct BeaconRecord {
    std::array<double, kChannelCount> Values{};
    std::string Address;
    std::string ObcTime;
    std::string HexText;
    std::string RxText;
};

}  // namespace hk
