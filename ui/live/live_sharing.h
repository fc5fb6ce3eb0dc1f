#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "beacon_record.h"
#include "program_settings.h"
#include "share_sender.h"

class QTimer;

namespace hk {

// The window's sharing of live beacons: a ShareSender (its own thread, libcurl) whose spool is
// RECORD_FOLDER/sids-spool of the folder connections record into. Nothing is sent anywhere
// while sharing is not enabled. What changes is told once on the status line.
class LiveSharing : public QObject {
    Q_OBJECT

  public:
    LiveSharing(std::function<void(const QString&)> showStatus, QObject* parent);
    ~LiveSharing() override;

    // New settings (from the dialog or at start): a spool left from an earlier run is sent on.
    void Apply(const SavedSharing& sharing, const QString& recordFolder);
    // A beacon that arrived from a server, recorded in recordFolder.
    void Offer(const BeaconRecord& record, const QString& recordFolder);
    // Whether a sender runs (sharing enabled and its spool open).
    bool Sharing() const { return sender_ != nullptr; }
    ShareStatus Status() const { return sender_ ? sender_->Status() : ShareStatus{}; }
    // For the live status line; "" while not sharing.
    QString StatusText() const;
    // The frames set aside in the spool, also by earlier runs; 0 while not sharing.
    std::size_t SetAsideInSpool() const;
    QString RejectedPath() const;
    // Every frame set aside waits to be sent again; how many is told on the status line.
    void QueueSetAsideAgain();
    // When frames are tried again after the server failed; for senders started from now on.
    void SetRetrySchedule(RetrySchedule retries) { retries_ = std::move(retries); }

  signals:
    void statusChanged();
    // SetAsideInSpool() changed.
    void setAsideChanged();

  private:
    void Look();
    bool StartFor(const QString& recordFolder);

    std::function<void(const QString&)> showStatus_;
    SavedSharing sharing_;
    RetrySchedule retries_;
    std::unique_ptr<ShareSender> sender_;
    QString spoolFolder_;
    QString lastStatus_;
    std::size_t lastSetAside_ = 0;
    QTimer* look_;
};

}  // namespace hk
