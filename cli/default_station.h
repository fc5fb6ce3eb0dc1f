#pragma once

#include <string>

namespace hk::cli {

// The name a station goes by when none is given: the host's.
std::string DefaultStationName();

}  // namespace hk::cli
