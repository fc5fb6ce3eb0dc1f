#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <string>

#include "archive_store.h"

namespace hk {

// The default archive's folder is made when it is first added to (the folder of an archive
// the user named is the user's to make). Throws what keeps it from being made.
void MakeOwnArchiveFolder(const std::string& url);

// A thread of its own with one archive store, so that the window never waits on a database:
// work runs there one piece after the other, and its outcome comes back to the window's
// thread. The store is opened when first needed, for the URL the work names, and opened again
// after it failed or when the URL changes.
class ArchiveThread : public QObject {
    Q_OBJECT

  public:
    using Work = std::function<void(archive::ArchiveStore& store)>;
    // The error text, or empty when the work was done.
    using Done = std::function<void(const QString& error)>;

    explicit ArchiveThread(archive::ArchiveAccess access, QObject* parent = nullptr);
    // Waits for the work running, if any; work not yet begun is dropped.
    ~ArchiveThread() override;

    // Runs work with the archive the URL names on the thread; then done on this object's thread.
    void Run(const QString& url, Work work, Done done);
    // From within work: runs call on this object's thread (progress, results).
    void Post(std::function<void()> call);
    // Work handed over and not yet done.
    int Pending() const { return pending_; }

  private:
    QString RunOnThread(const std::string& url, const Work& work);

    archive::ArchiveAccess access_;
    QThread thread_;
    QObject* worker_ = nullptr;
    // Used on the thread only.
    std::unique_ptr<archive::ArchiveStore> store_;
    std::string storeUrl_;
    int pending_ = 0;
};

}  // namespace hk
