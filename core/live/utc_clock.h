#pragma once

#include <chrono>
#include <functional>

namespace hk {

// The clock that dates frames received live and chooses the day's log; tests set their own.
using UtcClock = std::function<std::chrono::system_clock::time_point()>;

inline UtcClock SystemUtcClock() {
    return [] { return std::chrono::system_clock::now(); };
}

}  // namespace hk
