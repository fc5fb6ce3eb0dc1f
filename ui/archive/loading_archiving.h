#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "archive_hooks.h"
#include "archive_store.h"
#include "archive_thread.h"
#include "loading.h"

namespace hk {

// File > Add Loading to Archive: the loading's beacons go to the archive on a thread of their
// own, a log (and at most a few hundred beacons) per transaction, the status line telling how
// far it is and then how many were new. The beacons are taken from the loading at the start,
// so a loading opened meanwhile changes nothing.
class LoadingArchiving : public QObject {
    Q_OBJECT

  public:
    static constexpr std::size_t kBeaconsPerTransaction = 200;

    LoadingArchiving(const Loading& loading, ArchiveHooks hooks, QObject* parent = nullptr);

    // Does nothing while an adding runs.
    void AddLoading();
    bool Running() const { return running_; }

  signals:
    // The adding is over; summary is the status line's text (the error when it failed).
    void finished(bool ok, const QString& summary);

  private:
    void Finish(const QString& error);

    const Loading& loading_;
    ArchiveHooks hooks_;
    ArchiveThread* thread_;  // a child
    bool running_ = false;
    QString url_;
    archive::AddCounts counts_;
};

// "N new, M already there".
QString AddedSummary(const archive::AddCounts& counts);

}  // namespace hk
