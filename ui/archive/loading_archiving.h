#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

#include "archive_hooks.h"
#include "archive_store.h"
#include "archive_thread.h"
#include "loading.h"
#include "loading_adding.h"

namespace hk {

// File > Add Loading to Archive: every beacon of the loading's logs goes to the archive on a
// thread of its own, the logs read again from their files (the store holds only some of a
// large loading's beacons), in transactions, the status line telling how far it is and then
// how many were new. Frames of a server that were not recorded, and a log that can no longer
// be read, leave only the beacons the window holds of them: those are added, and that is said.
// What to add is taken from the loading at the start, so a loading opened meanwhile changes
// nothing.
class LoadingArchiving : public QObject {
    Q_OBJECT

  public:
    // Few enough that the status line moves while a large log is added.
    static constexpr std::size_t kBeaconsPerTransaction = 2000;

    LoadingArchiving(const Loading& loading, ArchiveHooks hooks, QObject* parent = nullptr);
    // An adding still running stops after its transaction.
    ~LoadingArchiving() override;

    // Does nothing while an adding runs.
    void AddLoading();
    bool Running() const { return running_; }

  signals:
    // The adding is over; summary is the status line's text (the error when it failed).
    void finished(bool ok, const QString& summary);

  private:
    void ShowProgress(const archive::LoadingAddingProgress& progress);
    void Finish(const QString& error, const archive::LoadingAdded& added);

    const Loading& loading_;
    ArchiveHooks hooks_;
    ArchiveThread* thread_;  // a child
    bool running_ = false;
    QString url_;
    archive::AddCounts counts_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
};

// "N new, M already there".
QString AddedSummary(const archive::AddCounts& counts);

// What became of a source whose beacons were not all read from its file, for the status line:
// "b.kss could not be read again (no such file or directory): the 5 of its 5 beacons the
// window holds were added instead".
QString NotReadText(const archive::SourceNotRead& source);

}  // namespace hk
