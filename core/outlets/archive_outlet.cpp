/*
 * Hands beacons from the reading thread to a detached worker thread that adds them to an archive
 * store, so the caller never waits on the database. OnBeacon appends to a queue in the state both
 * threads share, under one mutex. The worker takes the leading run of one source, releases the
 * lock for the store call, and removes the run only after it has been added. After a failure the
 * store is dropped, reopened on the next try, and retried with a doubling delay. If giveUpAfter
 * passes, the outlet turns Failed and counts what it holds as lost. The destructor interrupts a
 * running call and waits a second for the thread.
 */
#include "archive_outlet.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "display_text.h"

namespace hk {

namespace {

struct WaitingBeacon {
    std::string source;
    archive::HeardBeacon beacon;
};

}  // namespace

// The state the outlet and its thread share: every field but store is read and written under
// mutex, and changed wakes both the worker and the callers waiting on it.
struct ArchiveOutlet::Shared {
    Opener open;
    std::string station;
    ArchiveOutletRules rules;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<WaitingBeacon> waiting;
    std::size_t adding = 0;  // the first beacons waiting, in the addition running
    // The store the worker is calling right now, set so the destructor can interrupt that call
    // while the worker runs without the lock; null between calls.
    archive::ArchiveStore* inCall = nullptr;
    bool stopping = false;
    bool ended = false;  // the thread is done
    archive::AddCounts counts;
    OutletHealth health;
    std::unique_ptr<archive::ArchiveStore> store;  // used on the thread only
};

ArchiveOutlet::ArchiveOutlet(std::unique_ptr<archive::ArchiveStore> store, Opener open,
                             std::string station, std::string shownUrl, ArchiveOutletRules rules)
    : shownUrl_(std::move(shownUrl)), shared_(std::make_shared<Shared>()) {
    shared_->open = std::move(open);
    shared_->station = std::move(station);
    shared_->rules = rules;
    shared_->store = std::move(store);
    shared_->health.name = "archive";
    shared_->health.state = OutletState::Working;
    // The thread holds its own copy of the shared pointer, so the state stays alive even when the
    // outlet is destroyed first.
    std::thread([shared = shared_] { Work(shared); }).detach();
}

ArchiveOutlet::~ArchiveOutlet() {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    // An addition in progress is asked to stop, so the worker does not sit in a slow server call
    // until it times out.
    if (shared_->inCall != nullptr) {
        shared_->inCall->Interrupt();
    }
    shared_->changed.notify_all();
    // A server that does not even answer a cancel keeps the thread; it ends on its own, with
    // the state it shares.
    shared_->changed.wait_for(lock, std::chrono::seconds(1), [this] { return shared_->ended; });
}

void ArchiveOutlet::OnBeacon(const BeaconArrival& arrival) {
    std::unique_lock lock(shared_->mutex);
    Shared& s = *shared_;
    // A failed outlet adds nothing more: each later beacon is counted as lost at once.
    if (s.health.state == OutletState::Failed) {
        ++s.health.failed;
        return;
    }
    // With a full queue, a live beacon is dropped and counted, because the reading thread must not
    // block. A beacon read from a log waits for room instead.
    if (s.waiting.size() >= s.rules.mostWaiting) {
        if (arrival.live) {
            ++s.health.failed;
            s.health.NoteProblem(WallClock::now(),
                                 "more than " + std::to_string(s.rules.mostWaiting) +
                                     " beacons waited for the archive: later ones are left out");
            return;
        }
        // A log can wait for its reading: nothing is lost.
        s.changed.wait(lock, [&] {
            // Room comes when the worker removes a batch, when it clears the queue after failing,
            // or when the destructor sets stopping. Each of these notifies.
            return s.waiting.size() < s.rules.mostWaiting || s.stopping ||
                   s.health.state == OutletState::Failed;
        });
        if (s.health.state == OutletState::Failed || s.stopping) {
            ++s.health.failed;
            return;
        }
    }
    const auto& payload = arrival.record.Payload;
    s.waiting.push_back(
        {arrival.source,
         {.payload = {payload.begin(), payload.end()}, .rxText = arrival.record.RxText}});
    // The worker sleeps only while the queue is empty, so waking it for the first beacon is
    // enough, and later ones are picked up when it loops. Live beacons also notify every time.
    if (arrival.live || s.waiting.size() == 1) {
        s.changed.notify_all();
    }
}

void ArchiveOutlet::OnBatchEnd() { shared_->changed.notify_all(); }

OutletHealth ArchiveOutlet::Health() const {
    std::lock_guard lock(shared_->mutex);
    OutletHealth health = shared_->health;
    health.waiting = shared_->waiting.size();
    // A working outlet that still holds beacons reports Waiting, so the state shows the backlog.
    if (health.state == OutletState::Working && health.waiting > 0) {
        health.state = OutletState::Waiting;
    }
    return health;
}

bool ArchiveOutlet::Finish(const std::function<bool()>& stop) {
    std::unique_lock lock(shared_->mutex);
    Shared& s = *shared_;
    s.changed.notify_all();
    while (true) {
        if (s.waiting.empty()) {
            return s.health.state != OutletState::Failed;
        }
        // The queue is checked before Failed. An outlet that has emptied its queue answers true
        // unless it has failed.
        if (s.health.state == OutletState::Failed || (stop && stop())) {
            return false;
        }
        // The wait is capped at 100 ms so that stop() is asked regularly, even when nothing
        // notifies.
        s.changed.wait_for(lock, std::chrono::milliseconds(100));
    }
}

archive::AddCounts ArchiveOutlet::Counts() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->counts;
}

std::string ArchiveOutlet::SummaryLine() const {
    const archive::AddCounts counts = Counts();
    return "archive " + shownUrl_ + ": " + Counted(counts.added, "new beacon", "new beacons") +
           ", " + std::to_string(counts.alreadyThere) + " already there";
}

void ArchiveOutlet::Work(const std::shared_ptr<Shared>& shared) {
    Shared& s = *shared;
    std::unique_lock lock(s.mutex);
    // The retry delay starts at firstRetry and goes back to it after each success.
    std::chrono::milliseconds retry = s.rules.firstRetry;
    while (!s.stopping) {
        if (s.waiting.empty()) {
            s.changed.wait(lock, [&] { return s.stopping || !s.waiting.empty(); });
            continue;
        }
        // Once the outlet has failed, everything waiting is counted lost and cleared. That wakes
        // log readers blocked in OnBeacon, who then give up too.
        if (s.health.state == OutletState::Failed) {
            s.health.failed += s.waiting.size();
            s.waiting.clear();
            s.changed.notify_all();
            continue;
        }
        // One transaction of what has gathered from one source.
        const std::size_t most = s.store ? s.store->LogBatchSize() : 1000;
        archive::BeaconBatch batch{
            .station = s.station, .source = s.waiting.front().source, .beacons = {}};
        // The batch copies the leading run from one source. Waiting beacons from A, A, B, A give a
        // batch of two from A. They stay queued until added, and only this thread removes from the
        // front, so the first batch.size() entries are still these beacons afterwards.
        for (const WaitingBeacon& waiting : s.waiting) {
            if (waiting.source != batch.source || batch.beacons.size() >= most) {
                break;
            }
            batch.beacons.push_back(waiting.beacon);
        }
        std::optional<Failure> failure;
        archive::AddCounts added;
        {
            // The store is taken out of the shared state so it can be used without the lock.
            std::unique_ptr<archive::ArchiveStore> store = std::move(s.store);
            s.inCall = store.get();
            lock.unlock();
            try {
                if (!store) {
                    store = s.open();
                    lock.lock();
                    s.inCall = store.get();
                    // The destructor may have set stopping while the store was opening with inCall
                    // null, so it could not interrupt anything. This check stops before the
                    // addition starts.
                    const bool stopping = s.stopping;
                    lock.unlock();
                    if (stopping) {
                        throw archive::ArchiveError("stopped", Cause::Interrupted);
                    }
                }
                added = store->AddBeacons(batch);
            } catch (const archive::ArchiveError& error) {
                failure = error.failure();
            } catch (const std::exception& error) {
                failure = Failure{Cause::System, error.what(), 0};
            }
            lock.lock();
            s.inCall = nullptr;
            // A store that failed may have lost its connection: the next try opens it anew.
            if (!failure) {
                s.store = std::move(store);
            } else {
                lock.unlock();
                // Closing the store happens outside the lock, because a close that blocks would
                // otherwise hold up OnBeacon and Health.
                store.reset();
                lock.lock();
            }
        }
        const auto now = WallClock::now();
        if (!failure) {
            s.waiting.erase(s.waiting.begin(),
                            s.waiting.begin() + static_cast<std::ptrdiff_t>(batch.beacons.size()));
            s.counts += added;
            s.health.done += batch.beacons.size();
            if (s.health.state == OutletState::Failing) {
                s.health.NoteProblem(now, "working again");
            }
            s.health.state = OutletState::Working;
            s.health.failingSince.reset();
            retry = s.rules.firstRetry;
            s.changed.notify_all();
            continue;
        }
        // When stopping, a failure is not recorded in health, since it is most likely the
        // interruption.
        if (s.stopping) {
            break;
        }
        if (!s.health.failingSince) {
            s.health.failingSince = now;
        }
        s.health.lastError = failure->text;
        s.health.NoteProblem(now, failure->text);
        const auto failing = now - *s.health.failingSince;
        // Failure time counts from the first failure of the current run. With giveUpAfter at 60 s,
        // failures at 0 s and 61 s make the outlet Failed.
        if (s.rules.giveUpAfter && failing >= *s.rules.giveUpAfter) {
            s.health.state = OutletState::Failed;
            s.changed.notify_all();
            continue;
        }
        s.health.state = OutletState::Failing;
        s.changed.notify_all();
        // Only stopping ends this wait early. New beacons do not shorten the retry delay.
        s.changed.wait_for(lock, retry, [&] { return s.stopping; });
        // With the default rules the delays go 1, 2, 4, 8, 16, then 30 s from then on.
        retry = std::min(retry * 2, s.rules.longestRetry);
    }
    // The archive is closed before the owner hears of the end: its last changes are then in
    // its file. The owner may be gone: only the shared state is touched.
    std::unique_ptr<archive::ArchiveStore> store = std::move(s.store);
    lock.unlock();
    store.reset();
    lock.lock();
    s.ended = true;
    s.changed.notify_all();
}

}  // namespace hk
