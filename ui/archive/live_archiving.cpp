/*
 * Sends live beacons to an ArchiveOutlet chosen by the current URL and station. Take reads the
 * settings once per batch and keeps the outlet in taking_ until BatchEnded hands on the batch end.
 * A change of URL or station moves the old outlet to retiring_, where it stays while beacons wait
 * in it. A timer, started once a batch has reached an outlet, runs Look. Look drops finished or
 * failed retiring outlets, emits added with the counts since the last signal, and emits
 * healthChanged when the health differs.
 */
#include "live_archiving.h"

#include <algorithm>

#include "archive_thread.h"

namespace hk {

namespace {

// The recent list is compared by its size alone.
bool SameHealth(const OutletHealth& a, const OutletHealth& b) {
    return a.state == b.state && a.done == b.done && a.waiting == b.waiting &&
           a.failed == b.failed && a.lastError == b.lastError && a.recent.size() == b.recent.size();
}

}  // namespace

LiveArchiving::LiveArchiving(ArchiveHooks hooks, std::chrono::milliseconds period, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    lastHealth_.name = "archive";
    timer_.setInterval(period);
    connect(&timer_, &QTimer::timeout, this, &LiveArchiving::Look);
}

LiveArchiving::~LiveArchiving() = default;

ArchiveOutlet& LiveArchiving::OutletFor(const ArchiveSettings& settings) {
    // A new outlet is made when there is none or when the URL or station differs from the current
    // outlet's.
    if (!outlet_ || outletUrl_ != settings.url || outletStation_ != settings.station) {
        if (outlet_) {
            retiring_.push_back(std::move(outlet_));
        }
        const std::string url = settings.url.toStdString();
        // The outlet gets a function that makes the folder and opens the archive; the opening
        // happens whenever the outlet calls it. told_ is cleared because the new outlet's counts
        // are the ones compared from now on.
        outlet_ = std::make_unique<ArchiveOutlet>(
            nullptr,
            [url] {
                MakeOwnArchiveFolder(url);
                return archive::OpenArchive(url, archive::ArchiveAccess::Add);
            },
            settings.station.toStdString(), archive::UrlWithoutPassword(url));
        outletUrl_ = settings.url;
        outletStation_ = settings.station;
        told_ = {};
    }
    return *outlet_;
}

void LiveArchiving::Take(const BeaconArrival& arrival) {
    if (taking_ == nullptr) {
        // The settings are looked at once a step: a step's beacons go to one archive.
        const ArchiveSettings settings = hooks_.settings();
        if (!settings.addLiveBeacons) {
            return;
        }
        taking_ = &OutletFor(settings);
    }
    taking_->OnBeacon(arrival);
}

void LiveArchiving::BatchEnded() {
    if (taking_ == nullptr) {
        return;
    }
    taking_->OnBatchEnd();
    taking_ = nullptr;
    // The timer runs only after some batch has reached an outlet; Look stops it again once there
    // is no outlet.
    if (!timer_.isActive()) {
        timer_.start();
    }
}

std::size_t LiveArchiving::Waiting() const {
    std::size_t waiting = outlet_ ? outlet_->Health().waiting : 0;
    for (const auto& outlet : retiring_) {
        waiting += outlet->Health().waiting;
    }
    return waiting;
}

// waiting also counts the beacons of retiring outlets, while every other field comes from the
// current outlet.
OutletHealth LiveArchiving::Health() const {
    if (!outlet_) {
        OutletHealth off;
        off.name = "archive";
        return off;
    }
    OutletHealth health = outlet_->Health();
    for (const auto& outlet : retiring_) {
        health.waiting += outlet->Health().waiting;
    }
    return health;
}

void LiveArchiving::Look() {
    // A retiring outlet is dropped once nothing waits in it or it has failed.
    std::erase_if(retiring_, [](const std::unique_ptr<ArchiveOutlet>& outlet) {
        const OutletHealth health = outlet->Health();
        return health.waiting == 0 || health.state == OutletState::Failed;
    });
    // With no outlet there is nothing to report, so the timer stops until BatchEnded starts it
    // again.
    if (!outlet_) {
        timer_.stop();
        return;
    }
    const archive::AddCounts counts = outlet_->Counts();
    const OutletHealth health = Health();
    // Reports only the change since the last signal: if told_ held 10 added and the outlet now
    // counts 14, the signal carries 4. The error text goes along only while the outlet is Failing.
    if (counts.added != told_.added || counts.alreadyThere != told_.alreadyThere) {
        emit added(counts.added - told_.added, counts.alreadyThere - told_.alreadyThere,
                   health.state == OutletState::Failing ? QString::fromStdString(health.lastError)
                                                        : QString());
        told_ = counts;
    }
    if (!SameHealth(health, lastHealth_)) {
        lastHealth_ = health;
        emit healthChanged();
    }
}

}  // namespace hk
