#pragma once

#include <string>
#include <string_view>

namespace hk::archive {

enum class ArchiveEngine { Sqlite, Postgres };

struct ArchiveLocation {
    ArchiveEngine engine = ArchiveEngine::Sqlite;
    // The file's path, or libpq's key=value connection string rebuilt from libpq's own reading
    // of the URL: the store connects with exactly what was checked.
    std::string target;
    // The URL as it may be shown: the path, or the URL rebuilt from that reading without any
    // password field.
    std::string shownUrl;
};

// Throws ArchiveError for a scheme neither engine knows, an empty path, a PostgreSQL URL libpq
// cannot read, and one that carries a password as libpq reads it (it would be seen in the
// process list and the shell's history). A bare text that libpq reads as a key=value
// connection string is refused too: it is not a file name anyone meant.
ArchiveLocation ParseArchiveUrl(const std::string& url);

}  // namespace hk::archive
