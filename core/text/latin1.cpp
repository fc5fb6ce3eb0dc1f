/*
 * Each Latin-1 byte is its own code point, so bytes below 0x80 stay as they are and the others
 * become two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
 */
#include "latin1.h"

namespace hk {

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return utf8;
}

}  // namespace hk
