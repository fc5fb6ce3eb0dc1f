#pragma once

#include <memory>
#include <string>

#include "archive_store.h"

namespace hk::archive {

// The archive on a PostgreSQL server, shared by stations; uri is libpq's connection URI.
std::unique_ptr<ArchiveStore> OpenPostgresArchive(const std::string& uri, ArchiveAccess access);

}  // namespace hk::archive
