#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "beacon_record.h"
#include "form_poster.h"
#include "share_settings.h"
#include "share_spool.h"

namespace hk {

// How long frames wait after the server failed once, twice, …: the last wait repeats.
struct RetrySchedule {
    std::vector<std::chrono::milliseconds> waits{
        std::chrono::seconds(5),  std::chrono::seconds(15),  std::chrono::seconds(30),
        std::chrono::seconds(60), std::chrono::seconds(120), std::chrono::seconds(240)};
    std::chrono::milliseconds After(std::size_t failures) const;
};

struct ShareSetup {
    ShareSettings settings;
    std::string spoolFolder;
    RetrySchedule retries;
    std::chrono::milliseconds postTimeout{std::chrono::seconds(20)};
    // The frames set aside, also by earlier runs, wait again at the start, before any offered.
    bool queueSetAsideAgain = false;
};

// What a front end shows of the sharing.
struct ShareStatus {
    std::size_t waiting = 0;     // kept, not yet taken by the server
    std::uint64_t sent = 0;      // taken by the server since the start
    std::uint64_t setAside = 0;  // refused by the server since the start or the last requeue
    // What the server answered on the last frame set aside ("the server answered 404 Not
    // Found: no such station").
    std::string setAsideReason;
    // Frames in the spool's rejected.log, also those of earlier runs: what can be queued again.
    std::size_t setAsideInSpool = 0;
    // Why frames wait ("the server answers 503 Service Unavailable"); "" while sending works.
    std::string reason;
    std::chrono::milliseconds retryIn{0};
    // Why the last frame could not be kept (a full disk); "" while keeping works.
    std::string spoolProblem;
    std::uint64_t notKept = 0;
};

// One line for a status line or the standard error.
std::string ShareStatusText(const ShareStatus& status);

// A line of the sharing's news ("sharing: …").
struct ShareNews {
    std::string text;
    // A change of the sharing's state (the server away or back, a frame refused, the spool
    // failing), which its status shows too; else a notice (a spacecraft without a number,
    // frames queued again).
    bool stateChange = false;
};

// Shares the beacons of Perivane and Velmorra with a telemetry server: each one offered is
// kept in the spool and posted from a thread of its own, in the order received, so the reading
// never waits on the disk or the network. A server that fails is tried again on the schedule;
// one that refuses a frame has it set aside.
class ShareSender {
  public:
    struct Started {
        std::unique_ptr<ShareSender> sender;
        std::optional<Failure> failure;
    };
    // Opens the spool (its waiting frames go first) and starts sending.
    static Started Start(ShareSetup setup);

    // Stops as Stop does.
    ~ShareSender();
    ShareSender(const ShareSender&) = delete;
    ShareSender& operator=(const ShareSender&) = delete;

    // A decoded beacon: shared when it is one of ours with a NORAD number and a receive time.
    void Offer(const BeaconRecord& record);

    ShareStatus Status() const;
    // Every frame set aside waits again after those that wait now, the sending thread's next
    // step; how many is news.
    void QueueSetAsideAgain();
    // What happened since the last call that is worth saying once: a spacecraft without a
    // number, the server failing or taking frames again, a frame set aside, the spool full.
    std::vector<ShareNews> TakeNews();
    // Waits until every frame offered is kept and nothing waits, or the server failed and
    // frames wait for the next try, or stop says so.
    void Settle(const std::function<bool()>& stop);
    // Ends a post under way; every frame offered stays in the spool for the next run.
    void Stop();

    const std::string& spoolFolder() const { return spoolFolder_; }
    const std::string& rejectedPath() const { return rejectedPath_; }

  private:
    ShareSender(ShareSetup setup, std::unique_ptr<ShareSpool> spool,
                const std::optional<ShareSpool::Requeued>& requeued);
    void Run();
    void KeepOffered(std::unique_lock<std::mutex>& lock);
    void Requeue(std::unique_lock<std::mutex>& lock);
    void TellRequeued(const ShareSpool::Requeued& requeued);
    void SendOldest(std::unique_lock<std::mutex>& lock);
    std::optional<Failure> Note(const PostAnswer& answer);
    void BackOff(const std::string& reason);
    void Tell(std::string news);
    // News of a change the status shows as well.
    void TellState(std::string news);

    const ShareSettings settings_;
    const RetrySchedule retries_;
    const std::chrono::milliseconds postTimeout_;
    const std::string spoolFolder_;
    const std::string rejectedPath_;
    std::unique_ptr<ShareSpool> spool_;  // the sending thread's alone once started

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    std::vector<SharedFrame> offered_;
    bool busy_ = false;
    bool requeueAsked_ = false;
    std::size_t failures_ = 0;
    // The server's answer on the oldest frame while the spool could not note it: the frame
    // is not posted again, only noted on the next try.
    std::optional<PostAnswer> unnoted_;
    std::chrono::steady_clock::time_point nextTry_{};
    ShareStatus status_;
    std::vector<ShareNews> news_;
    std::set<std::string> unnumbered_;
    bool unstampedTold_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace hk
