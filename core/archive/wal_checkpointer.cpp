#include "wal_checkpointer.h"

#include <sqlite3.h>

namespace hk::archive {

WalCheckpointer::WalCheckpointer(sqlite3* writer, const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &copier_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(copier_);
        copier_ = nullptr;
        return;
    }
    // The writer holds the lock for a batch at most; a copy waits for readers no longer than
    // a passive copy does (it copies what it can and returns).
    sqlite3_busy_timeout(copier_, 100);
    // A connection sees that the file is in WAL mode only once it has read it.
    if (sqlite3_exec(copier_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(copier_);
        copier_ = nullptr;
        return;
    }
    thread_ = std::thread([this] { Copy(); });
    sqlite3_wal_hook(writer, &WalCheckpointer::LogGrew, this);
}

WalCheckpointer::~WalCheckpointer() {
    if (!copier_) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close(copier_);
}

int WalCheckpointer::LogGrew(void* self, sqlite3*, const char*, int pages) {
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    {
        std::lock_guard lock(checkpointer->mutex_);
        checkpointer->logPages_ = pages;
        if (pages < kLogPages) {
            return SQLITE_OK;
        }
        checkpointer->wanted_ = true;
    }
    checkpointer->wake_.notify_one();
    return SQLITE_OK;
}

void WalCheckpointer::WaitWhileLogIsLong() {
    if (!copier_) {
        return;
    }
    std::unique_lock lock(mutex_);
    copied_.wait(lock, [this] { return logPages_ < kLongLogPages || (!wanted_ && !copying_); });
}

void WalCheckpointer::Copy() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || stopping_; });
        if (stopping_) {
            return;
        }
        wanted_ = false;
        copying_ = true;
        lock.unlock();
        // A failed copy leaves the log as it was, every committed page in it; the next copy,
        // or closing, tries again.
        sqlite3_wal_checkpoint_v2(copier_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        copying_ = false;
        copied_.notify_all();
    }
}

}  // namespace hk::archive
