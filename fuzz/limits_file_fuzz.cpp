// The limits.ini parser on arbitrary text: it never fails, every bound it takes is a finite
// number in rising order, and a line is either used or named as a problem.
#include <algorithm>
#include <cmath>
#include <optional>

#include "fuzz_input.h"
#include "limits_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = hk::fuzz::AsText({data, size});
    const hk::LimitsText parsed = hk::ParseLimits(text);
    for (const hk::ChannelLimits& limits : parsed.limits.channels) {
        std::optional<double> below;
        for (const auto& bound :
             {limits.redLow, limits.yellowLow, limits.yellowHigh, limits.redHigh}) {
            if (bound && !std::isfinite(*bound)) {
                hk::fuzz::Fail("a bound that is no finite number");
            }
            if (bound && below && *bound < *below) {
                hk::fuzz::Fail("bounds out of order were taken");
            }
            below = bound ? bound : below;
        }
    }
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (parsed.problems.size() > lines) {
        hk::fuzz::Fail("more problems than lines");
    }
    return 0;
}
