/*
 * Runs a throwaway PostgreSQL cluster for tests by calling initdb and pg_ctl through the shell.
 * Start makes a temporary folder, creates a cluster there with trust authentication for the role
 * archive, then calls Resume to start it. The server listens only on a Unix socket in that folder,
 * on port 5433. Halt stops the server at once and keeps its data; Stop halts it and deletes the
 * folder. One shared instance is started on first use and stopped when the process exits.
 */
#include "postgres_server.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "postgres_sql.h"

namespace hk::testkit {

namespace {

constexpr const char* kBinaries = "/usr/lib/postgresql/15/bin/";
constexpr const char* kPort = "5433";

// Runs a server command as the user that may own the cluster.
int RunAsServerUser(const std::string& command) {
    // When the tests run as root, the server's tools are run as the postgres user.
    const std::string asUser = geteuid() == 0 ? "runuser -u postgres -- " : "";
    // All output is discarded, so callers see only the exit status.
    return std::system((asUser + command + " >/dev/null 2>&1").c_str());
}

// Lets the atexit handler reach the shared server.
PostgresServer* sharedServer = nullptr;

void StopSharedServer() {
    if (sharedServer) {
        sharedServer->Stop();
    }
}

}  // namespace

std::string PostgresServer::Start() {
    char pattern[] = "/tmp/hk-archive-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        return "cannot make a temporary folder";
    }
    folder_ = pattern;
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        // The postgres user must own the folder so that it can create the cluster inside it.
        if (!user || chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            return "no postgres user to run the server as";
        }
    }
    const std::string data = folder_ + "/data";
    if (RunAsServerUser(std::string(kBinaries) + "initdb -A trust -U archive -D '" + data + "'") !=
        0) {
        return "initdb failed (is postgresql installed?)";
    }
    return Resume();
}

std::string PostgresServer::Resume() {
    if (RunAsServerUser(std::string(kBinaries) + "pg_ctl -w -D '" + folder_ + "/data' -l '" +
                        folder_ + "/log' -o \"-k '" + folder_ + "' -c listen_addresses='' -p " +
                        kPort + " -c fsync=off\" start") != 0) {
        return "pg_ctl start failed, see " + folder_ + "/log";
    }
    running_ = true;
    return "";
}

void PostgresServer::Halt() {
    if (running_) {
        // Immediate mode stops the server without a clean shutdown, as a crash would, and leaves
        // the data in place.
        RunAsServerUser(std::string(kBinaries) + "pg_ctl -D '" + folder_ +
                        "/data' -m immediate stop");
        running_ = false;
    }
}

void PostgresServer::Stop() {
    Halt();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

std::string PostgresServer::UrlOf(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + folder_ + "&port=" + kPort + "&user=archive";
}

std::string PostgresServer::DownUrl() const {
    return "postgresql:///postgres?host=" + folder_ + "&port=5999&user=archive";
}

std::string PostgresServer::NewDatabaseUrl() {
    // A counter gives each call a new name: archive1, archive2, and so on.
    const std::string name = "archive" + std::to_string(++databases_);
    PostgresExecute(UrlOf("postgres"), "CREATE DATABASE " + name);
    return UrlOf(name);
}

namespace {

struct Shared {
    PostgresServer server;
    std::string error;
};

Shared& TheShared() {
    static Shared shared;
    // Runs once, on the first call. A start failure is stored as text rather than thrown, so tests
    // can read it through SharedPostgresServerError.
    static const bool started = [] {
        sharedServer = &shared.server;
        // The handler is registered before Start, so a server that started partly is still cleaned
        // up at exit.
        std::atexit(StopSharedServer);
        shared.error = shared.server.Start();
        return true;
    }();
    (void)started;
    return shared;
}

}  // namespace

PostgresServer& SharedPostgresServer() { return TheShared().server; }

const std::string& SharedPostgresServerError() { return TheShared().error; }

void StopSharedPostgresServer() { StopSharedServer(); }

}  // namespace hk::testkit
