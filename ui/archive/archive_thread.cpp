/*
 * Runs archive work on one dedicated QThread that keeps a single store for the last URL used. Run
 * queues a lambda to worker_, which lives on that thread. The lambda reuses or opens the store,
 * runs the work, turns any exception into error text, and posts done back to this object's thread.
 * pending_ is raised in Run and lowered in the posted call, so it is touched only on this object's
 * thread.
 */
#include "archive_thread.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <stdexcept>

#include "archive_url.h"
#include "program_folders.h"

namespace hk {

// Only a SQLite archive whose folder lies in the program's data folder has its folder made here;
// any other archive is left as it is.
void MakeOwnArchiveFolder(const std::string& url) {
    const archive::ArchiveLocation location = archive::ParseArchiveUrl(url);
    if (location.engine != archive::ArchiveEngine::Sqlite) {
        return;
    }
    const QString folder = QFileInfo(QFile::decodeName(location.target.c_str())).absolutePath();
    if (!InProgramDataFolder(folder)) {
        return;
    }
    if (const QString why = MakeFolder(folder); !why.isEmpty()) {
        throw std::runtime_error(why.toStdString());
    }
}

ArchiveThread::ArchiveThread(archive::ArchiveAccess access, QObject* parent)
    : QObject(parent), access_(access), worker_(new QObject) {
    thread_.setObjectName(QStringLiteral("archive"));
    // worker_ has no parent, which is what lets it move to another thread. For the same reason the
    // destructor deletes it itself.
    worker_->moveToThread(&thread_);
    thread_.start();
}

// quit ends the thread's event loop, so queued work not yet begun never runs, and wait blocks
// until running work returns. Only then are worker_ and the store destroyed, when no work can
// still touch them.
ArchiveThread::~ArchiveThread() {
    thread_.quit();
    thread_.wait();
    delete worker_;
    // The store closes here, its thread over.
    store_.reset();
}

// The URL is converted on the caller's thread and captured by value together with work and done.
void ArchiveThread::Run(const QString& url, Work work, Done done) {
    ++pending_;
    QMetaObject::invokeMethod(
        worker_,
        [this, url = url.toStdString(), work = std::move(work), done = std::move(done)] {
            const QString error = RunOnThread(url, work);
            // Posting to this object, rather than calling done directly, makes both done and the
            // pending_ decrement run on this object's thread.
            Post([this, error, done] {
                --pending_;
                if (done) {
                    done(error);
                }
            });
        },
        Qt::QueuedConnection);
}

void ArchiveThread::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

QString ArchiveThread::RunOnThread(const std::string& url, const Work& work) {
    try {
        // The store is reopened when there is none, or when the work names a different URL than
        // the one it was opened for.
        if (!store_ || storeUrl_ != url) {
            store_.reset();
            if (access_ == archive::ArchiveAccess::Add) {
                // With Add access, the default archive's folder may have to be made before the
                // archive can be opened.
                MakeOwnArchiveFolder(url);
            }
            store_ = archive::OpenArchive(url, access_);
            storeUrl_ = url;
        }
        work(*store_);
        return {};
    } catch (const std::exception& error) {
        // A store that failed may have lost its connection: the next work opens it again.
        store_.reset();
        return QString::fromStdString(error.what());
    }
}

}  // namespace hk
