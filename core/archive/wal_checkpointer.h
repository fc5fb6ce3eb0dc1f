#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace hk::archive {

// Copies an SQLite archive's write-ahead log into the archive on a thread of its own, through
// a connection of its own, so that the connection adding beacons never waits for it: copying
// and syncing the log is a fifth of the time a large batch takes. It takes over from SQLite's
// own copying on the writing connection, and copies once the log has grown by kLogPages.
class WalCheckpointer {
  public:
    // SQLite's own default: the log is copied once it holds this many pages.
    static constexpr int kLogPages = 1000;

    // Starts copying for `writer`'s archive at `path`; copies nothing (and SQLite copies as
    // usual) when the second connection cannot be opened.
    WalCheckpointer(sqlite3* writer, const std::string& path);
    // Stops; what is left in the log is copied when the last connection closes.
    ~WalCheckpointer();

    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  private:
    static int LogGrew(void* self, sqlite3* db, const char* name, int pages);
    void Copy();

    sqlite3* copier_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace hk::archive
