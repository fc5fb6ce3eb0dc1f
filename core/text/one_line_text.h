#pragma once

#include <string>
#include <string_view>

namespace hk {

// The text with every control character written as a backslash escape (\n, \t, \033, ...) and
// a backslash doubled, as `ls -b` shows names: a file name holding a newline stays on one
// line of a summary or message and can still be told apart. Other bytes stay as they are.
std::string OneLineText(std::string_view text);

}  // namespace hk
