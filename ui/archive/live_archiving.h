#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive_hooks.h"
#include "archive_outlet.h"

namespace hk {

// Beacons that arrive live go to the archive when the user asked for it: they are handed to
// an archive outlet as they are read, which adds them on a thread of its own and keeps those
// the archive could not take until it takes them. What the outlet does is looked at once a
// period and told through the signals.
class LiveArchiving : public QObject {
    Q_OBJECT

  public:
    explicit LiveArchiving(ArchiveHooks hooks,
                           std::chrono::milliseconds period = std::chrono::milliseconds(500),
                           QObject* parent = nullptr);
    ~LiveArchiving() override;

    // A beacon heard live, and the end of what one step of the live input read.
    void Take(const BeaconArrival& arrival);
    void BatchEnded();
    // Beacons waiting to be added, and being added.
    std::size_t Waiting() const;
    // The outlet's state; off while live beacons are not added.
    OutletHealth Health() const;

  signals:
    // Beacons were added since the last signal.
    void added(quint64 added, quint64 alreadyThere, const QString& error);
    // The state, the figures or the last problem changed.
    void healthChanged();

  private:
    void Look();
    ArchiveOutlet& OutletFor(const ArchiveSettings& settings);

    ArchiveHooks hooks_;
    QTimer timer_;
    // The outlet beacons of this step went to: none while live beacons are not added.
    ArchiveOutlet* taking_ = nullptr;
    std::unique_ptr<ArchiveOutlet> outlet_;
    QString outletUrl_;
    QString outletStation_;
    // Outlets of settings left behind, until they have added what they hold.
    std::vector<std::unique_ptr<ArchiveOutlet>> retiring_;
    archive::AddCounts told_;
    OutletHealth lastHealth_;
};

}  // namespace hk
