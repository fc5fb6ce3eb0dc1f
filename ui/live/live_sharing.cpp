/*
 * Runs a ShareSender over the spool folder inside the record folder while sharing is enabled, and
 * turns its state into signals and status-line notices. Apply drops any running sender. When
 * sharing is enabled, Apply starts a new sender only if the spool already exists; otherwise Offer
 * starts one at the first beacon. While a sender runs, a 500 ms timer looks at its status and
 * news. statusChanged and setAsideChanged fire only when the shown text or the set-aside count
 * differs from the last look.
 */
#include "live_sharing.h"

#include <QDir>
#include <QTimer>

#include "qt_texts.h"

namespace hk {

namespace {

QString SpoolIn(const QString& recordFolder) {
    return QDir(recordFolder).filePath(QStringLiteral("sids-spool"));
}

}  // namespace

LiveSharing::LiveSharing(std::function<void(const QString&)> showStatus, QObject* parent)
    : QObject(parent), showStatus_(std::move(showStatus)), look_(new QTimer(this)) {
    look_->setInterval(500);
    connect(look_, &QTimer::timeout, this, &LiveSharing::Look);
}

LiveSharing::~LiveSharing() = default;

// Each call drops the running sender first, so new settings or a new folder get a fresh sender.
void LiveSharing::Apply(const SavedSharing& sharing, const QString& recordFolder) {
    sender_.reset();
    spoolFolder_.clear();
    sharing_ = sharing;
    if (!sharing_.enabled) {
        look_->stop();
        lastStatus_.clear();
        // When sharing is disabled, both signals still fire, so that listeners drop what they
        // showed; the text is now empty and the count 0.
        lastSetAside_ = 0;
        emit statusChanged();
        emit setAsideChanged();
        return;
    }
    // Frames left waiting by an earlier run go first; no folder is made before a beacon comes.
    if (QDir(SpoolIn(recordFolder)).exists()) {
        StartFor(recordFolder);
    }
    // With no spool yet, no sender is started and this count is 0.
    lastSetAside_ = SetAsideInSpool();
    emit setAsideChanged();
}

bool LiveSharing::StartFor(const QString& recordFolder) {
    const QString spool = SpoolIn(recordFolder);
    // A running sender on the same spool is kept, so Offer can call this for every beacon.
    if (sender_ && spool == spoolFolder_) {
        return true;
    }
    sender_.reset();
    ShareSetup setup;
    setup.settings = sharing_.settings;
    setup.spoolFolder = PathBytes(spool);
    setup.retries = retries_;
    ShareSender::Started started = ShareSender::Start(std::move(setup));
    // On failure, the status line tells why and no sender runs; the next Offer tries again.
    if (!started.sender) {
        showStatus_(QStringLiteral("Sharing: %1")
                        .arg(QString::fromLocal8Bit(started.failure->text.c_str())));
        return false;
    }
    sender_ = std::move(started.sender);
    spoolFolder_ = spool;
    look_->start();
    return true;
}

void LiveSharing::Offer(const BeaconRecord& record, const QString& recordFolder) {
    if (sharing_.enabled && StartFor(recordFolder)) {
        sender_->Offer(record);
    }
}

QString LiveSharing::StatusText() const {
    return sender_ ? QString::fromLocal8Bit(ShareStatusText(sender_->Status()).c_str()) : QString();
}

std::size_t LiveSharing::SetAsideInSpool() const {
    return sender_ ? sender_->Status().setAsideInSpool : 0;
}

QString LiveSharing::RejectedPath() const {
    return sender_ ? PathText(sender_->rejectedPath()) : QString();
}

void LiveSharing::QueueSetAsideAgain() {
    if (sender_) {
        sender_->QueueSetAsideAgain();
    }
}

void LiveSharing::Look() {
    if (!sender_) {
        return;
    }
    // The seconds to the next try change on every look: only what waits and why is news.
    ShareStatus status = sender_->Status();
    status.retryIn = {};
    const QString shown = QString::fromLocal8Bit(ShareStatusText(status).c_str());
    if (shown != lastStatus_) {
        lastStatus_ = shown;
        emit statusChanged();
    }
    if (status.setAsideInSpool != lastSetAside_) {
        lastSetAside_ = status.setAsideInSpool;
        emit setAsideChanged();
    }
    // The status line has the notices; the state's changes are the indicator's and the
    // station panel's, which keep them with their times.
    for (const ShareNews& news : sender_->TakeNews()) {
        if (!news.stateChange) {
            showStatus_(QString::fromLocal8Bit(news.text.c_str()));
        }
    }
}

}  // namespace hk
