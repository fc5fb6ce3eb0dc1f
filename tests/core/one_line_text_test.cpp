/*
 * Checks that OneLineText escapes newline, CR, tab and bell by name. Other control bytes and DEL
 * become three-digit octal, and a backslash is doubled. Quotes and bytes at 0x80 or above pass
 * through unchanged.
 */
#include "one_line_text.h"

#include <gtest/gtest.h>

namespace hk {
namespace {

using namespace std::string_literals;

TEST(OneLineText, ControlCharactersAreEscapedAsLsBShowsThem) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"pass 1 'a' \"b\".kss", "pass 1 'a' \"b\".kss"},
        {"two\nlines.kss", "two\\nlines.kss"},
        {"cr\r tab\t bell\a", "cr\\r tab\\t bell\\a"},
        {"esc\x1b[2J nul\0 del\x7f"s, "esc\\033[2J nul\\000 del\\177"},
        {"back\\slash", "back\\\\slash"},
        {"Lati\xe9n-1 \xc3\xa9", "Lati\xe9n-1 \xc3\xa9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OneLineText(c.text), c.shown);
    }
}

}  // namespace
}  // namespace hk
