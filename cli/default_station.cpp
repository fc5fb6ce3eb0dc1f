/*
 * Returns the machine's host name as the default station name, else "localhost".
 */
#include "default_station.h"

#include <unistd.h>

#include <climits>

namespace hk::cli {

std::string DefaultStationName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte stays zero, so even a truncated name ends in a terminator.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "localhost";
    }
    return name;
}

}  // namespace hk::cli
