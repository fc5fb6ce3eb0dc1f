#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace hk {

// 2000-01-01 00:00:00 UTC plus the given seconds; no date when the sum leaves the years
// 100 to 9999 or the seconds are not a number.
std::optional<std::chrono::sys_seconds> DateFromSeconds2000(double seconds);

// "yyyy-MM-dd HH:mm:ss", or the date alone at exact midnight, into a text whose room is reused.
void AssignDateTimeText(std::string& text, std::chrono::sys_seconds time);

}  // namespace hk
