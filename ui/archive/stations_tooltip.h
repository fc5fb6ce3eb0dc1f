#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "archive_hooks.h"
#include "archive_thread.h"
#include "beacon_record.h"

class QLabel;

namespace hk {

// The stations that heard the beacon on view, in the tooltip of its spacecraft label: looked up
// in the archive on a thread of its own (the newest question only), and kept once known. Only
// an archive that is there is asked; one that cannot be read is asked again once the settings
// change or beacons were added to it.
class StationsTooltip : public QObject {
    Q_OBJECT

  public:
    StationsTooltip(QLabel* label, std::function<const BeaconRecord*()> onView, ArchiveHooks hooks,
                    QObject* parent = nullptr);

    // The beacon on view changed: its stations shown, or looked up.
    void Update();
    // The archive changed (added to, or another one set): what was known is forgotten.
    void Forget();
    // A lookup is waiting or running.
    bool Busy() const { return thread_->Pending() > 0; }

  signals:
    // The tooltip was set from a lookup's answer.
    void shown();

  private:
    void LookUp(const QByteArray& payload);

    QLabel* label_;
    std::function<const BeaconRecord*()> onView_;
    ArchiveHooks hooks_;
    ArchiveThread* thread_;  // a child
    QHash<QByteArray, QString> known_;
    // The next payload to look up once the running lookup is over.
    std::optional<QByteArray> next_;
    QString failedUrl_;
};

// "Heard by:" and a line per reception: station, receive stamp and source.
QString StationsText(const std::vector<archive::Reception>& receptions);

}  // namespace hk
