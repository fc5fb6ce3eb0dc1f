/*
 * Runs SQL for tests, each call on a connection of its own that ends with the call. PostgresRows
 * copies each cell of the one result as text, or as nullopt for NULL, keeping rows and columns in
 * the server's order.
 */
#include "postgres_sql.h"

#include "pg_connection.h"

namespace hk::testkit {

void PostgresExecute(const std::string& url, const std::string& sql) {
    archive::pg::Connection(url).ExecScript(sql);
}

SqlRows PostgresRows(const std::string& url, const std::string& sql) {
    archive::pg::Connection connection(url);
    const archive::pg::Result result = connection.Exec(sql);
    SqlRows rows;
    for (int row = 0; row < result.Rows(); ++row) {
        auto& fields = rows.emplace_back();
        for (int column = 0; column < result.Columns(); ++column) {
            fields.push_back(result.IsNull(row, column)
                                 ? std::nullopt
                                 : std::optional<std::string>(result.Text(row, column)));
        }
    }
    return rows;
}

}  // namespace hk::testkit
