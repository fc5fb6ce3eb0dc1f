#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace hk::archive {

// Copies an SQLite archive's write-ahead log into the archive on a thread of its own, through
// a connection of its own, so that the connection adding beacons seldom waits for it: copying
// and syncing the log is a fifth of the time a large batch takes. It takes over from SQLite's
// own copying on the writing connection, and copies once the log has grown by kLogPages.
class WalCheckpointer {
  public:
    // SQLite's own default: the log is copied once it holds this many pages.
    static constexpr int kLogPages = 1000;
    // A log starts again from its beginning only when a writer finds it copied whole; a writer
    // that never waits finds a copy still running every time, and the log grows by all that
    // one run adds (170 MB for a 64 MiB receive log). Past this many pages (64 MiB at the
    // archive's page size) the writer waits for the copy before its next batch.
    static constexpr int kLongLogPages = 4096;

    // Starts copying for `writer`'s archive at `path`; copies nothing (and SQLite copies as
    // usual) when the second connection cannot be opened.
    WalCheckpointer(sqlite3* writer, const std::string& path);
    // Stops; what is left in the log is copied when the last connection closes.
    ~WalCheckpointer();

    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Called before a write transaction: returns at once unless the log is long and a copy is
    // wanted or running, else once that copy is done, so the transaction can start the log
    // again from its beginning.
    void WaitWhileLogIsLong();

  private:
    static int LogGrew(void* self, sqlite3* db, const char* name, int pages);
    void Copy();

    sqlite3* copier_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable copied_;
    bool wanted_ = false;
    bool copying_ = false;
    int logPages_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace hk::archive
