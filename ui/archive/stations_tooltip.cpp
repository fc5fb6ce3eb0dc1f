/*
 * Puts into the spacecraft label's tooltip the stations that heard the beacon on view. Update keys
 * on that beacon's payload and shows the text cached in known_ at once; otherwise it asks the
 * archive thread through LookUp. While a lookup is pending, only the newest payload waits in
 * next_, and it is asked for when the running lookup answers. The URL of a failed lookup is not
 * asked again while it is still the set URL, until Forget clears it together with the cache.
 */
#include "stations_tooltip.h"

#include <QLabel>
#include <memory>

#include "loading_sources.h"
#include "qt_texts.h"

namespace hk {

QString StationsText(const std::vector<archive::Reception>& receptions) {
    if (receptions.empty()) {
        return QStringLiteral("Not in the archive");
    }
    QString text = QStringLiteral("Heard by:");
    for (const archive::Reception& reception : receptions) {
        text += QStringLiteral("\n%1").arg(QString::fromStdString(reception.station));
        // Receive stamp and source are each left out when empty, so a reception with only a
        // station gives just its name on its line.
        if (!reception.rxText.empty()) {
            text += QStringLiteral(" at %1").arg(FromLatin1(reception.rxText));
        }
        if (!reception.source.empty()) {
            text += QStringLiteral(" (%1)").arg(QString::fromStdString(reception.source));
        }
    }
    return text;
}

StationsTooltip::StationsTooltip(QLabel* label, std::function<const BeaconRecord*()> onView,
                                 ArchiveHooks hooks, QObject* parent)
    : QObject(parent),
      label_(label),
      onView_(std::move(onView)),
      hooks_(std::move(hooks)),
      thread_(new ArchiveThread(archive::ArchiveAccess::Read, this)) {}

namespace {

// Enough for the beacons of a few loadings; what is forgotten is looked up again.
constexpr qsizetype kMostKnown = 5000;

// The payload bytes as they are, so beacons with equal payloads share one cache entry and one
// lookup.
QByteArray PayloadKey(const archive::HeardBeacon& beacon) {
    return QByteArray(reinterpret_cast<const char*>(beacon.payload.data()),
                      static_cast<qsizetype>(beacon.payload.size()));
}

}  // namespace

void StationsTooltip::Update() {
    const BeaconRecord* record = onView_();
    std::optional<archive::HeardBeacon> beacon;
    if (record != nullptr) {
        beacon = archive::HeardBeaconOf(*record);
    }
    if (!beacon) {
        label_->setToolTip({});
        return;
    }
    const QByteArray key = PayloadKey(*beacon);
    if (const auto found = known_.constFind(key); found != known_.constEnd()) {
        label_->setToolTip(*found);
        return;
    }
    // Cleared before any lookup, so the previous beacon's stations never stay on the label while
    // this one is looked up.
    label_->setToolTip({});
    if (hooks_.settings().url == failedUrl_) {
        return;
    }
    // A newer key replaces any payload already waiting, so quick paging asks only for the beacon
    // left on view.
    if (thread_->Pending() > 0) {
        next_ = key;
        return;
    }
    LookUp(key);
}

void StationsTooltip::Forget() {
    known_.clear();
    failedUrl_.clear();
}

void StationsTooltip::LookUp(const QByteArray& payload) {
    const QString url = hooks_.settings().url;
    auto receptions = std::make_shared<std::vector<archive::Reception>>();
    thread_->Run(
        url,
        [payload, receptions](archive::ArchiveStore& store) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.constData());
            *receptions =
                store.StationsOf(std::span(bytes, static_cast<std::size_t>(payload.size())));
        },
        [this, payload, receptions, url](const QString& error) {
            if (!error.isEmpty()) {
                // No archive there (yet): the label keeps no tooltip, and nobody is bothered.
                failedUrl_ = url;
                next_.reset();
                return;
            }
            // When full, the cache is emptied whole rather than trimmed; forgotten payloads are
            // simply looked up again.
            if (known_.size() >= kMostKnown) {
                known_.clear();
            }
            known_.insert(payload, StationsText(*receptions));
            if (next_) {
                const QByteArray next = *std::exchange(next_, std::nullopt);
                // The waiting payload is asked for unless it is the one just answered.
                if (!known_.contains(next)) {
                    LookUp(next);
                }
            }
            // Update reads onView again, so the tooltip shows whatever beacon is on view now, not
            // necessarily the one just looked up.
            Update();
            emit shown();
        });
}

}  // namespace hk
