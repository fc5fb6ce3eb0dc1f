#pragma once

#include <string>
#include <string_view>

namespace hk {

// Frame texts hold one byte per character (Latin-1); this gives the same text as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace hk
