#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hk::testkit {

// Each row's fields as text; nullopt for NULL.
using SqlRows = std::vector<std::vector<std::optional<std::string>>>;

// Runs statements of a test's own (several, separated by ';') on the database at `url`, on a
// connection of their own. Throws std::runtime_error with the server's message.
void PostgresExecute(const std::string& url, const std::string& sql);

// The rows one statement gives, likewise.
SqlRows PostgresRows(const std::string& url, const std::string& sql);

}  // namespace hk::testkit
