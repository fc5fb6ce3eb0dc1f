#pragma once

#include <string>

namespace hk {

struct LinkTarget {
    std::string path;
    int error = 0;  // errno value when the name leads nowhere that can be written (a link loop)
};

// The file that writing to a name puts in place: the name itself, or, through links, the file
// the last link names, also when that does not exist yet (a dangling link is written through,
// never replaced).
LinkTarget LinkTargetOf(const std::string& path);

}  // namespace hk
