/*
 * Escapes control bytes one at a time: those with a C letter escape get it, and the rest get three
 * octal digits.
 */
#include "one_line_text.h"

namespace hk {

namespace {

char ShortEscape(char c) {
    switch (c) {
        case '\a':
            return 'a';
        case '\b':
            return 'b';
        case '\t':
            return 't';
        case '\n':
            return 'n';
        case '\v':
            return 'v';
        case '\f':
            return 'f';
        case '\r':
            return 'r';
        case '\\':
            return '\\';
        default:
            return '\0';
    }
}

}  // namespace

std::string OneLineText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (const char letter = ShortEscape(c)) {
            shown += '\\';
            shown += letter;
        } else if (byte < 0x20 || byte == 0x7F) {
            shown += '\\';
            shown += static_cast<char>('0' + (byte >> 6));
            shown += static_cast<char>('0' + ((byte >> 3) & 7));
            shown += static_cast<char>('0' + (byte & 7));
        } else {
            // Bytes from 0x80 up are copied as they are.
            shown += c;
        }
    }
    return shown;
}

}  // namespace hk
