#pragma once

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

namespace hk::testkit {

// What a query on an SQLite archive gives, its rows' first values run together ("NULL" for
// none); "" when the file cannot be opened. Waits for a writer for up to 20 s. Only a query
// asked to write may change the archive.
inline std::string ArchiveQuery(const std::string& path, const std::string& sql,
                                bool write = false) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 20000);
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] ? values[0] : "NULL";
                return 0;
            },
            &result, nullptr);
    }
    sqlite3_close(db);
    return result;
}

// Whether the archive comes to hold `count` beacons within 20 s: beacons are added beside the
// reading, so a run's output may show one before the archive does.
inline bool WaitForArchiveCount(const std::string& path, int count) {
    const std::string wanted = std::to_string(count);
    for (int i = 0; i < 400; ++i) {
        if (ArchiveQuery(path, "SELECT count(*) FROM beacons") == wanted) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace hk::testkit
