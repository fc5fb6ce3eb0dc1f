#pragma once

#include <string>

namespace hk::testkit {

// A PostgreSQL server of the test's own: a cluster in a temporary folder, reached only through
// a Unix socket there, run as the postgres user when the test runs as root. Stopped (at once)
// by Stop, the destructor, or the end of the process, whichever comes first.
class PostgresServer {
  public:
    PostgresServer() = default;
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;
    ~PostgresServer() { Stop(); }

    // Returns "" or why the server could not be started.
    std::string Start();
    void Stop();
    // Stops the server as a crash would, its data kept; Resume starts it again on that data
    // and returns "" or why it could not.
    void Halt();
    std::string Resume();
    // A URL of a fresh, empty database on the server.
    std::string NewDatabaseUrl();
    std::string UrlOf(const std::string& database) const;
    // A URL of a port where no server listens.
    std::string DownUrl() const;

  private:
    std::string folder_;
    bool running_ = false;
    int databases_ = 0;
};

// The server shared by a test program, started on first use.
PostgresServer& SharedPostgresServer();
// "" when the shared server runs, otherwise why it could not be started.
const std::string& SharedPostgresServerError();

// Stops the shared server if a test started it; starts nothing.
void StopSharedPostgresServer();

}  // namespace hk::testkit
