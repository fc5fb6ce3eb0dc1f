// The archive's speed and size: the batch decoder adding a generated log to an empty SQLite
// archive and adding it again, the plain sqlite3 shell importing the batch decoder's CSV of the
// same log in the same run, the bytes a beacon takes on disk, a trend of one channel over about
// a million beacons, and adding the log to a PostgreSQL server of the bench's own.
//
//   archive_bench [MEGABYTES [PROGRAM]]
//
// MEGABYTES: the size of the log added (default 64, about 235,000 beacons); PROGRAM: another
// build of hkdecoder-cli to time instead of this one's (an older one, to compare). Wall times on a
// shared machine vary with its load; the CPU seconds of the adding program are printed too.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "archive_store.h"
#include "postgres_server.h"
#include "telemetry_generator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kTrendBeacons = 1000000;
constexpr int kTrendBuckets = 1000;
constexpr int kTrendRuns = 5;
constexpr int kTrendChannel = 1;

struct RunTimes {
    double wall = 0;
    double cpu = 0;  // user and system seconds of the program run
    bool ok = false;
};

// Runs a program with its output thrown away (and its input from a file when given).
RunTimes Run(std::vector<std::string> arguments, const std::string& input = "/dev/null") {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    RunTimes times;
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return times;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    times.wall = std::chrono::duration<double>(Clock::now() - start).count();
    times.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    times.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return times;
}

bool ProgramFound(const std::string& name) { return Run({"sh", "-c", "command -v " + name}).ok; }

// A generated receive log of at least `bytes` bytes.
void WriteLog(const fs::path& path, std::uint64_t bytes, std::uint32_t seed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    hk::testkit::WriteTelemetryLog(out, seed, bytes);
}

std::uint64_t CountOf(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::uint64_t count = 0;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            count = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

void PrintAdding(const char* what, const RunTimes& times, std::uint64_t beacons) {
    std::printf("%-34s %7.2f s wall %7.2f s cpu %9.0f beacons/s (%.0f by cpu)%s\n", what,
                times.wall, times.cpu, beacons / times.wall, beacons / times.cpu,
                times.ok ? "" : "  FAILED");
}

class Folder {
  public:
    Folder() {
        path_ = fs::temp_directory_path() / ("hkdecoder-archive-bench-" + std::to_string(getpid()));
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// The median milliseconds of a trend of Perivane's channel over [from, to), and its buckets.
double MedianTrendMillis(hk::archive::ArchiveStore& store, hk::archive::UnixSeconds from,
                         hk::archive::UnixSeconds to, std::size_t& buckets) {
    std::vector<double> millis;
    for (int run = 0; run < kTrendRuns; ++run) {
        const auto start = Clock::now();
        buckets = store.Trend(kTrendChannel, "PERIVANE", from, to, kTrendBuckets).size();
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(millis.begin(), millis.end());
    return millis[millis.size() / 2];
}

// Adds logs to a new archive until it holds about a million beacons, then times trends.
void TimeTrends(const std::string& cli, const Folder& folder, const std::string& log,
                std::uint64_t megabytes, std::uint64_t beacons) {
    const std::string big = folder / "big.db";
    std::uint64_t bigBeacons = 0;
    RunTimes filling;
    for (std::uint32_t seed = 2; bigBeacons < kTrendBeacons; ++seed) {
        const std::uint64_t wanted = (kTrendBeacons - bigBeacons) * (megabytes << 20) / beacons;
        WriteLog(log, std::max<std::uint64_t>(wanted + (1 << 20), 4 << 20), seed);
        const RunTimes part = Run({cli, "--archive", big, log});
        filling.wall += part.wall;
        filling.cpu += part.cpu;
        filling.ok = part.ok;
        if (!part.ok) {
            break;
        }
        bigBeacons = CountOf(big, "SELECT count(*) FROM beacons");
    }
    PrintAdding("SQLite, a million beacons", filling, bigBeacons);
    const auto store = hk::archive::OpenArchive(big, hk::archive::ArchiveAccess::Read);
    const auto span = store->DatedSpan("PERIVANE").value_or(std::pair{0, 0});
    const hk::archive::UnixSeconds from = span.first;
    const hk::archive::UnixSeconds to = span.second + 1;
    std::size_t buckets = 0;
    double millis = MedianTrendMillis(*store, from, to, buckets);
    std::printf("%-34s %7.1f ms (median of %d; %zu buckets of %.1f days over %.0f days)\n",
                "SQLite trend, 1000 buckets", millis, kTrendRuns, buckets,
                static_cast<double>(to - from) / kTrendBuckets / 86400,
                static_cast<double>(to - from) / 86400);
    // Buckets shorter than a day read the beacons themselves: the last tenth of the range.
    const hk::archive::UnixSeconds tenth = to - (to - from) / 10;
    millis = MedianTrendMillis(*store, tenth, to, buckets);
    std::printf("%-34s %7.1f ms (median of %d; %zu buckets of %.1f hours)\n",
                "SQLite trend, last tenth", millis, kTrendRuns, buckets,
                static_cast<double>(to - tenth) / kTrendBuckets / 3600);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::uint64_t megabytes = argc > 1 ? std::stoull(argv[1]) : 64;
    const std::string cli = argc > 2 ? argv[2] : HK_CLI_PROGRAM;
    Folder folder;
    const std::string log = folder / "log.kss";
    WriteLog(log, megabytes << 20, 1);
    const std::string archive = folder / "archive.db";

    // Adding to an empty archive, then the same log again.
    const RunTimes first = Run({cli, "--archive", archive, log});
    const std::uint64_t beacons = CountOf(archive, "SELECT count(*) FROM beacons");
    std::printf("%llu MiB log, %llu beacons\n", static_cast<unsigned long long>(megabytes),
                static_cast<unsigned long long>(beacons));
    PrintAdding("SQLite, empty archive", first, beacons);
    const RunTimes again = Run({cli, "--archive", archive, log});
    PrintAdding("SQLite, all already there", again, beacons);
    const auto bytes = fs::file_size(archive);
    std::printf("%-34s %7.0f bytes a beacon (%.1f MiB)\n", "SQLite archive on disk",
                static_cast<double>(bytes) / static_cast<double>(beacons),
                static_cast<double>(bytes) / (1 << 20));

    // The plain shell importing the CSV of the same beacons.
    if (ProgramFound("sqlite3")) {
        const std::string csv = folder / "log.csv";
        const std::string script = folder / "import.sql";
        Run({cli, "--csv", csv, log});
        std::ofstream(script) << ".separator ;\n.import '" << csv << "' beacons\n";
        const RunTimes shell = Run({"sqlite3", folder / "shell.db"}, script);
        PrintAdding("sqlite3 shell, .import of the CSV", shell, beacons);
        std::printf("%-34s %7.2f (wall) %7.2f (cpu)\n", "adding / shell import",
                    first.wall / shell.wall, first.cpu / shell.cpu);
    } else {
        std::printf("sqlite3 shell: not installed, no comparison\n");
    }

    // A trend over about a million beacons: more of the same kind of log, added in turn.
    if (argc > 2) {
        std::printf("trends: timed only with this build's program\n");
    } else {
        TimeTrends(cli, folder, log, megabytes, beacons);
    }

    // PostgreSQL: the same first log, to a server of the bench's own.
    WriteLog(log, megabytes << 20, 1);
    hk::testkit::PostgresServer server;
    if (const std::string why = server.Start(); !why.empty()) {
        std::printf("PostgreSQL: no server (%s)\n", why.c_str());
        return 0;
    }
    const std::string url = server.NewDatabaseUrl();
    PrintAdding("PostgreSQL, empty archive", Run({cli, "--archive", url, log}), beacons);
    PrintAdding("PostgreSQL, all already there", Run({cli, "--archive", url, log}), beacons);
    server.Stop();
    return 0;
}
