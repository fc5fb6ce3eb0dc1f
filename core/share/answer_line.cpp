/*
 * Makes a server's answer fit a status line: it finds the first line with visible text, makes
 * control bytes spaces, collapses runs of spaces, and cuts long lines at a UTF-8 character
 * boundary.
 */
#include "answer_line.h"

namespace hk {

namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// U+0080 to U+009F, the C1 controls, as UTF-8.
bool IsC1Control(std::string_view text, std::size_t at) {
    // C1 controls take two bytes in UTF-8: 0xC2 followed by 0x80 to 0x9F.
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The line with every control character a space, runs of spaces one, none at either end.
std::string Tidied(std::string_view line) {
    std::string tidy;
    for (std::size_t at = 0; at < line.size(); ++at) {
        char c = line[at];
        if (IsC1Control(line, at)) {
            // Both bytes of a C1 control are skipped and replaced by one space.
            ++at;
            c = ' ';
        } else if (IsControl(static_cast<unsigned char>(c))) {
            c = ' ';
        }
        // A space is added only after a non-space, so leading spaces and runs collapse, and only
        // one trailing space can be left.
        if (c != ' ' || (!tidy.empty() && tidy.back() != ' ')) {
            tidy += c;
        }
    }
    if (!tidy.empty() && tidy.back() == ' ') {
        tidy.pop_back();
    }
    return tidy;
}

}  // namespace

std::string FirstAnswerLine(std::string_view answer, std::size_t room) {
    std::string line;
    // "\r\n" leaves an empty piece between the two breaks. Lines that tidy to nothing are skipped
    // until one holds text.
    while (line.empty() && !answer.empty()) {
        const std::size_t end = answer.find_first_of("\r\n");
        line = Tidied(answer.substr(0, end));
        answer.remove_prefix(end == std::string_view::npos ? answer.size() : end + 1);
    }
    if (line.size() <= room) {
        return line;
    }
    std::size_t cut = room;
    // The line is longer than room, so line[cut] exists. Stepping back over continuation bytes
    // puts the cut at a character start. If a two-byte character starts at 99 with room 100, the
    // cut falls at 99.
    while (cut > 0 && IsContinuation(line[cut])) {
        --cut;
    }
    line.resize(cut);
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line + "…";
}

}  // namespace hk
