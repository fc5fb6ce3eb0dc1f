#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hk {

// The first line of a server's answer with text on it, fit for a status line: control
// characters made spaces, runs of spaces made one, and cut at the end with "…" when longer
// than room bytes (never inside a UTF-8 character). "" when the answer holds no text.
std::string FirstAnswerLine(std::string_view answer, std::size_t room = 100);

}  // namespace hk
