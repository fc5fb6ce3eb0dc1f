#pragma once

#include <memory>
#include <string>

#include "archive_store.h"

namespace hk::archive {

// The archive on a PostgreSQL server, shared by stations: connects with libpq's connection
// string and shows shownUrl.
std::unique_ptr<ArchiveStore> OpenPostgresArchive(const std::string& connection,
                                                  const std::string& shownUrl,
                                                  ArchiveAccess access);

}  // namespace hk::archive
