#include "live_archiving.h"

#include <memory>

#include "archived_beacons.h"

namespace hk {

LiveArchiving::LiveArchiving(const Loading& loading, ArchiveHooks hooks,
                             std::function<std::string()> source, std::chrono::milliseconds period,
                             QObject* parent)
    : QObject(parent),
      loading_(loading),
      hooks_(std::move(hooks)),
      source_(std::move(source)),
      thread_(new ArchiveThread(archive::ArchiveAccess::Add, this)) {
    timer_.setInterval(period);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &LiveArchiving::AddWaiting);
}

void LiveArchiving::BeaconsJoined(std::int32_t firstJoined) {
    const ArchiveSettings settings = hooks_.settings();
    if (!settings.addLiveBeacons) {
        return;
    }
    const std::string station = settings.station.toStdString();
    const std::string source = source_();
    for (std::int32_t slot = firstJoined; slot <= loading_.BeaconCount(); ++slot) {
        std::optional<archive::HeardBeacon> beacon = HeardBeaconOf(loading_.Beacons()[slot]);
        if (!beacon) {
            continue;
        }
        if (waiting_.empty() || waiting_.back().source != source ||
            waiting_.back().station != station) {
            waiting_.push_back({.station = station, .source = source, .beacons = {}});
        }
        waiting_.back().beacons.push_back(std::move(*beacon));
    }
    if (!waiting_.empty() && !timer_.isActive() && adding_ == 0) {
        timer_.start();
    }
}

void LiveArchiving::AddWaiting() {
    if (waiting_.empty() || adding_ > 0) {
        return;
    }
    auto batches = std::make_shared<std::vector<archive::BeaconBatch>>(std::move(waiting_));
    waiting_.clear();
    for (const archive::BeaconBatch& batch : *batches) {
        adding_ += batch.beacons.size();
    }
    auto counts = std::make_shared<archive::AddCounts>();
    thread_->Run(
        hooks_.settings().url,
        [batches, counts](archive::ArchiveStore& store) {
            for (const archive::BeaconBatch& batch : *batches) {
                *counts += store.AddBeacons(batch);
            }
        },
        [this, counts](const QString& error) {
            adding_ = 0;
            if (!error.isEmpty() && error != lastError_) {
                // The beacons stay in the loading and its log: Add Loading to Archive takes
                // them once the archive answers again.
                hooks_.showStatus(
                    QStringLiteral("Live beacons could not be added to the archive: %1")
                        .arg(error));
            }
            lastError_ = error;
            emit added(counts->added, counts->alreadyThere, error);
            if (!waiting_.empty()) {
                timer_.start();
            }
        });
}

}  // namespace hk
