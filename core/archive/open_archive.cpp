/*
 * Opens an archive by the engine its URL names: PostgreSQL gets the target and the URL's shown
 * form for its messages, and any other engine opens as SQLite.
 */
#include "archive_store.h"
#include "archive_url.h"
#include "postgres_store.h"
#include "sqlite_store.h"

namespace hk::archive {

std::unique_ptr<ArchiveStore> OpenArchive(const std::string& url, ArchiveAccess access) {
    const ArchiveLocation location = ParseArchiveUrl(url);
    if (location.engine == ArchiveEngine::Postgres) {
        return OpenPostgresArchive(location.target, location.shownUrl, access);
    }
    return OpenSqliteArchive(location.target, access);
}

}  // namespace hk::archive
