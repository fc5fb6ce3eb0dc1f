#pragma once

#include <memory>
#include <string>

#include "archive_store.h"

namespace hk::archive {

// The archive in one SQLite file: WAL, so that readers never wait and two writers take turns.
std::unique_ptr<ArchiveStore> OpenSqliteArchive(const std::string& path, ArchiveAccess access);

}  // namespace hk::archive
