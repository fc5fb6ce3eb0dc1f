#pragma once

#include <string>
#include <string_view>

namespace hk::archive {

enum class ArchiveEngine { Sqlite, Postgres };

struct ArchiveLocation {
    ArchiveEngine engine = ArchiveEngine::Sqlite;
    std::string target;  // the file's path, or the libpq connection URI
};

// Throws ArchiveError for a scheme neither engine knows, an empty path, and a URL that carries a
// password (it would be seen in the process list and the shell's history).
ArchiveLocation ParseArchiveUrl(const std::string& url);

}  // namespace hk::archive
