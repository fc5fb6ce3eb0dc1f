/*
 * Checks, with a table of cases, that FirstAnswerLine makes one short line of a server's answer.
 * It keeps the first line that is not blank, turns each run of control characters and the spaces
 * beside them into one space, and cuts long text with an ellipsis mark.
 */
#include <gtest/gtest.h>

#include <string>

#include "answer_line.h"

namespace hk {
namespace {

TEST(FirstAnswerLine, IsOneShortLineWithoutControlCharacters) {
    // 16 bytes of "unknown station " plus 120 x give a line whose expected form keeps 84 x, so 100
    // bytes stand before the mark. The last two cases test that same bound where it falls inside a
    // character and at a space.
    const std::string longLine = "unknown station " + std::string(120, 'x');
    const struct {
        const char* what;
        std::string answer;
        std::string line;
    } cases[] = {
        {"empty", "", ""},
        {"only blank lines", "\r\n \n\t\n", ""},
        {"first line only", "no such station\nsee the documentation\n", "no such station"},
        {"carriage return ends it", "bad frame\r\nmore", "bad frame"},
        {"blank lines before it", "\n\n  \nnot registered", "not registered"},
        {"controls become one space", "bad\t\x1b[31mframe\x7f  now", "bad [31mframe now"},
        {"C1 controls too",
         "bad\xC2\x85"
         "frame",
         "bad frame"},
        {"other UTF-8 stays", "Stationskennung ungültig", "Stationskennung ungültig"},
        {"long line cut at the end", longLine, "unknown station " + std::string(84, 'x') + "…"},
        // 99 bytes, then a two-byte character across the cut: not split.
        {"cut before a character", std::string(99, 'a') + "ü" + "tail", std::string(99, 'a') + "…"},
        {"no space before the mark", std::string(99, 'a') + " bcd", std::string(99, 'a') + "…"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstAnswerLine(c.answer), c.line) << c.what;
    }
}

}  // namespace
}  // namespace hk
