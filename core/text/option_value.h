#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hk {

// The value of the option at arguments[i], given as "--name VALUE" or "--name=VALUE" (a short
// "-n" only as "-n VALUE"): nullopt when the argument is not this option. A separate value
// moves i past it; a missing one sets error and gives an empty value.
std::optional<std::string> TakeOptionValue(const std::vector<std::string>& arguments,
                                           std::size_t& i, std::string_view name,
                                           std::string& error);

}  // namespace hk
