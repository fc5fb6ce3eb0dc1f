#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive_hooks.h"
#include "archive_store.h"
#include "archive_thread.h"
#include "loading.h"

namespace hk {

// Beacons that arrive live go to the archive when the user asked for it: the window only
// copies them aside as they join the loading, and at most once a period they are added on a
// thread of their own, one transaction at a time, so the window never waits on the database.
class LiveArchiving : public QObject {
    Q_OBJECT

  public:
    // source: what the beacons now joining come from (HOST:PORT of a server, or a log's path).
    LiveArchiving(const Loading& loading, ArchiveHooks hooks, std::function<std::string()> source,
                  std::chrono::milliseconds period = std::chrono::seconds(1),
                  QObject* parent = nullptr);

    // Beacons joined the loading live: the held ones from slot firstJoined on.
    void BeaconsJoined(std::int32_t firstJoined);
    // Beacons waiting to be added, and being added.
    std::size_t Waiting() const {
        std::size_t beacons = adding_;
        for (const archive::BeaconBatch& batch : waiting_) {
            beacons += batch.beacons.size();
        }
        return beacons;
    }

  signals:
    // A batch was added (or could not be: error not empty).
    void added(quint64 added, quint64 alreadyThere, const QString& error);

  private:
    void AddWaiting();

    const Loading& loading_;
    ArchiveHooks hooks_;
    std::function<std::string()> source_;
    ArchiveThread* thread_;  // a child
    QTimer timer_;
    std::vector<archive::BeaconBatch> waiting_;
    std::size_t adding_ = 0;
    // The last error told, so that a server down is said once, not every second.
    QString lastError_;
};

}  // namespace hk
