/*
 * Keeps the beacons offered by the reading thread in a spool and posts them one at a time from a
 * sending thread. Offer and QueueSetAsideAgain only queue work under mutex_ and wake that thread.
 * Run handles a requeue first, then writes the offered frames to the spool, then posts the oldest
 * waiting frame once its retry time has come. The thread drops the mutex around spool and network
 * work and marks busy_ meanwhile, so Settle does not report a settled state too early. status_,
 * news_ and the retry state are shared under the mutex and read through Status and TakeNews.
 */
#include "share_sender.h"

#include <utility>

#include "beacon_decoder.h"
#include "display_text.h"
#include "form_poster.h"
#include "hex_text.h"
#include "sids_form.h"

namespace hk {

namespace {

using Clock = std::chrono::steady_clock;

std::string Frames(std::size_t count) { return Counted(count, "frame", "frames"); }

// What the server said on refusing a frame, for rejected.log and the news.
std::string Refusal(const PostAnswer& answer) {
    return answer.answerLine.empty() ? answer.text : answer.text + ": " + answer.answerLine;
}

// Rounds up to whole seconds: 1001 ms gives "2 s" and 0 ms gives "0 s".
std::string Seconds(std::chrono::milliseconds wait) {
    const auto seconds = (wait.count() + 999) / 1000;
    return std::to_string(seconds) + " s";
}

}  // namespace

std::chrono::milliseconds RetrySchedule::After(std::size_t failures) const {
    if (waits.empty()) {
        return std::chrono::seconds(5);
    }
    // Failures 0 and 1 both give waits[0], and 3 gives waits[2]; any count past the table's size
    // repeats the last wait, so 10 failures with six waits give waits[5].
    return waits[std::min(failures, waits.size()) - (failures > 0 ? 1 : 0)];
}

// A spool problem replaces the rest of the line. Otherwise the waiting count wins over the sent
// count, and the retry reason and the set-aside count are appended when present.
std::string ShareStatusText(const ShareStatus& status) {
    if (!status.spoolProblem.empty()) {
        return "sharing: NOT KEPT: " + status.spoolProblem;
    }
    std::string text = status.waiting > 0 ? "sharing: " + Frames(status.waiting) + " waiting"
                                          : "sharing: " + Frames(status.sent) + " sent";
    if (status.waiting > 0 && !status.reason.empty()) {
        text += " (" + status.reason + "; next try in " + Seconds(status.retryIn) + ")";
    }
    if (status.setAside > 0) {
        text += ", " + std::to_string(status.setAside) + " set aside";
        if (!status.setAsideReason.empty()) {
            text += ": " + status.setAsideReason;
        }
    }
    return text;
}

// Every check runs before the sender exists, so a failure returns with no thread started and the
// opened spool is released along with opened.
ShareSender::Started ShareSender::Start(ShareSetup setup) {
    Started started;
    if (std::optional<Failure> problem = ShareSettingsProblem(setup.settings)) {
        started.failure = std::move(problem);
        return started;
    }
    ShareSpool::Opened opened = ShareSpool::Open(setup.spoolFolder);
    if (!opened.spool) {
        started.failure = std::move(opened.failure);
        return started;
    }
    std::optional<ShareSpool::Requeued> requeued;
    if (setup.queueSetAsideAgain) {
        requeued = opened.spool->QueueSetAsideAgain();
        if (requeued->failure) {
            started.failure = requeued->failure;
            return started;
        }
    }
    started.sender.reset(new ShareSender(std::move(setup), std::move(opened.spool), requeued));
    return started;
}

ShareSender::ShareSender(ShareSetup setup, std::unique_ptr<ShareSpool> spool,
                         const std::optional<ShareSpool::Requeued>& requeued)
    : settings_(std::move(setup.settings)),
      retries_(std::move(setup.retries)),
      postTimeout_(setup.postTimeout),
      spoolFolder_(std::move(setup.spoolFolder)),
      rejectedPath_(spool->RejectedPath()),
      spool_(std::move(spool)) {
    status_.waiting = spool_->Waiting();
    status_.setAsideInSpool = spool_->SetAsideCount();
    // Told before the sending thread starts: from then on only that thread reads the spool.
    if (requeued) {
        TellRequeued(*requeued);
    }
    // The thread is started last, after every member it reads has been set.
    thread_ = std::thread([this] { Run(); });
}

ShareSender::~ShareSender() { Stop(); }

void ShareSender::Stop() {
    {
        const std::lock_guard lock(mutex_);
        // stopping_ is set under the mutex so that Run cannot test it and then sleep past the
        // notify. Because it is atomic, it also reaches the FormPoster of a post under way, which
        // holds it by reference.
        stopping_ = true;
    }
    wake_.notify_all();
    // The joinable check lets Stop run again from the destructor after an explicit call.
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Runs on the caller's thread and only appends to offered_ under the mutex. A missing NORAD number
// is told once per spacecraft, and a missing receive time once per sender.
void ShareSender::Offer(const BeaconRecord& record) {
    const char* spacecraft = SpacecraftName(record.Address);
    if (spacecraft == nullptr) {
        return;
    }
    const std::lock_guard lock(mutex_);
    const auto norad = settings_.norad.find(spacecraft);
    if (norad == settings_.norad.end()) {
        if (unnumbered_.insert(spacecraft).second) {
            Tell(std::string(spacecraft) + " has no NORAD number: its beacons are not shared");
        }
        return;
    }
    std::optional<std::string> timestamp = SidsTimestamp(record.RxText, record.RxMilliseconds);
    if (!timestamp) {
        if (!unstampedTold_) {
            unstampedTold_ = true;
            Tell("beacons without a receive time are not shared");
        }
        return;
    }
    offered_.push_back(
        {.norad = norad->second, .timestamp = *timestamp, .hex = PayloadHex(record)});
    wake_.notify_one();
}

ShareStatus ShareSender::Status() const {
    const std::lock_guard lock(mutex_);
    ShareStatus status = status_;
    if (!status.reason.empty()) {
        // retryIn is worked out at the time of the call, rounded up to whole milliseconds and held
        // at 0 once the try is due.
        const auto left = nextTry_ - Clock::now();
        status.retryIn = std::max(std::chrono::milliseconds(0),
                                  std::chrono::ceil<std::chrono::milliseconds>(left));
    }
    return status;
}

void ShareSender::QueueSetAsideAgain() {
    {
        const std::lock_guard lock(mutex_);
        requeueAsked_ = true;
    }
    wake_.notify_one();
}

std::vector<ShareNews> ShareSender::TakeNews() {
    const std::lock_guard lock(mutex_);
    return std::exchange(news_, {});
}

void ShareSender::Tell(std::string news) { news_.push_back({"sharing: " + std::move(news)}); }

void ShareSender::TellState(std::string news) {
    news_.push_back({.text = "sharing: " + std::move(news), .stateChange = true});
}

void ShareSender::Settle(const std::function<bool()>& stop) {
    std::unique_lock lock(mutex_);
    // Returns once nothing is offered, no requeue is asked, the thread is not busy, and either
    // nothing waits or the server has failed. It also returns when stop says so, when the thread
    // is not running, or when it is stopping. The 100 ms timeout rechecks stop, which no notify
    // covers.
    while (!(offered_.empty() && !requeueAsked_ && !busy_ &&
             (status_.waiting == 0 || failures_ > 0)) &&
           !(stop && stop()) && thread_.joinable() && !stopping_) {
        settled_.wait_for(lock, std::chrono::milliseconds(100));
    }
}

void ShareSender::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Before the offers: a requeue asked for before a run's first offer goes first.
        Requeue(lock);
        KeepOffered(lock);
        if (stopping_) {
            break;
        }
        // nextTry_ starts at the clock's epoch, so the first waiting frame is sent at once; after
        // each send the loop returns to keep newly offered frames before the next send.
        if (status_.waiting > 0 && Clock::now() >= nextTry_) {
            SendOldest(lock);
            continue;
        }
        // Settle is woken here, just before the thread sleeps, when the state it tests may have
        // settled.
        settled_.notify_all();
        const auto woken = [this] { return stopping_ || !offered_.empty() || requeueAsked_; };
        // While frames wait, the thread sleeps until the retry time; otherwise only an offer, a
        // requeue or Stop wakes it.
        if (status_.waiting > 0) {
            wake_.wait_until(lock, nextTry_, woken);
        } else {
            wake_.wait(lock, woken);
        }
    }
    settled_.notify_all();
}

void ShareSender::KeepOffered(std::unique_lock<std::mutex>& lock) {
    while (!offered_.empty()) {
        // The batch is taken out so that offers keep arriving while the spool is written without
        // the lock; the outer loop picks up any offers that came in meanwhile.
        std::vector<SharedFrame> frames = std::exchange(offered_, {});
        busy_ = true;
        lock.unlock();
        std::string problem;
        std::uint64_t notKept = 0;
        for (const SharedFrame& frame : frames) {
            if (std::optional<Failure> failure = spool_->Keep(frame)) {
                // problem ends as the last frame's outcome, so a later frame that is kept clears
                // an earlier failure; only a change of problem is news.
                problem = std::move(failure->text);
                ++notKept;
            } else {
                problem.clear();
            }
        }
        lock.lock();
        busy_ = false;
        status_.waiting = spool_->Waiting();
        status_.notKept += notKept;
        if (problem != status_.spoolProblem) {
            TellState(problem.empty() ? "frames are kept again in " + spoolFolder_
                                      : problem + " (the recording is not affected)");
            status_.spoolProblem = problem;
        }
    }
}

void ShareSender::Requeue(std::unique_lock<std::mutex>& lock) {
    if (!requeueAsked_) {
        return;
    }
    requeueAsked_ = false;
    // busy_ covers the time the lock is dropped, so Settle does not see an idle thread while the
    // spool is rewritten.
    busy_ = true;
    lock.unlock();
    const ShareSpool::Requeued requeued = spool_->QueueSetAsideAgain();
    lock.lock();
    busy_ = false;
    TellRequeued(requeued);
}

// Called from the constructor before the thread starts and from Requeue under the lock; it
// refreshes both spool counts even when the requeue failed.
void ShareSender::TellRequeued(const ShareSpool::Requeued& requeued) {
    status_.waiting = spool_->Waiting();
    status_.setAsideInSpool = spool_->SetAsideCount();
    if (requeued.failure) {
        Tell(requeued.failure->text);
        return;
    }
    // What this run set aside waits again: none of it is set aside any longer.
    status_.setAside = 0;
    status_.setAsideReason.clear();
    Tell(requeued.count == 0
             ? std::string("no frames are set aside to be sent again")
             : Frames(requeued.count) + " set aside " + (requeued.count == 1 ? "is" : "are") +
                   " queued to be sent again");
}

// Returns the spool's failure to record the answer; a TryLater answer records nothing and so
// cannot fail.
std::optional<Failure> ShareSender::Note(const PostAnswer& answer) {
    switch (answer.verdict) {
        case PostAnswer::Verdict::Taken:
            return spool_->Done();
        case PostAnswer::Verdict::Refused:
            return spool_->SetAside(Refusal(answer));
        case PostAnswer::Verdict::TryLater:
            break;
    }
    return std::nullopt;
}

void ShareSender::BackOff(const std::string& reason) {
    // failures_ grows before the lookup, so the first failure waits waits[0] and the second
    // waits[1]. News is given only when the reason differs from the last one, so a server that
    // keeps failing the same way is told once.
    const auto wait = retries_.After(++failures_);
    nextTry_ = Clock::now() + wait;
    if (reason != status_.reason) {
        TellState(Frames(spool_->Waiting()) + " wait in " + spoolFolder_ + ": " + reason +
                  "; trying again from " + Seconds(wait) + " on, then less often");
    }
    status_.reason = reason;
}

void ShareSender::SendOldest(std::unique_lock<std::mutex>& lock) {
    const SpooledFrame* oldest = spool_->Oldest();
    if (oldest == nullptr) {
        BackOff("cannot read the frames waiting in " + spoolFolder_);
        status_.waiting = spool_->Waiting();
        return;
    }
    // The frame is copied because the refusal news below still names it after Note has changed the
    // spool.
    const SpooledFrame frame = *oldest;
    const std::optional<PostAnswer> noted = unnoted_;
    busy_ = true;
    lock.unlock();
    // A frame the server has answered on is not posted again while its answer waits to be
    // noted: what cannot be noted as sent would be sent again and again.
    const PostAnswer answer = noted ? *noted : [&] {
        const std::optional<std::string> form = SidsForm(frame.frame, settings_);
        if (!form) {
            return PostAnswer{.verdict = PostAnswer::Verdict::TryLater,
                              .text = "the station's position cannot be written"};
        }
        // A fresh poster for each frame keeps no state across failures; the connection cost
        // is small beside a frame every few seconds.
        FormPoster poster(settings_.serverUrl, postTimeout_, stopping_);
        return poster.Post(*form);
    }();
    // Note runs without the lock: once the thread has started, the spool is this thread's alone.
    const std::optional<Failure> notNoted = Note(answer);
    lock.lock();
    busy_ = false;
    status_.waiting = spool_->Waiting();
    // When stopping, the status counts and the retry time are left as they are.
    if (stopping_) {
        return;
    }
    if (notNoted) {
        unnoted_ = answer;
        BackOff(notNoted->text);
        return;
    }
    unnoted_.reset();
    switch (answer.verdict) {
        case PostAnswer::Verdict::Taken:
            ++status_.sent;
            if (failures_ > 0) {
                TellState("the server takes frames again");
            }
            failures_ = 0;
            status_.reason.clear();
            break;
        case PostAnswer::Verdict::Refused:
            ++status_.setAside;
            status_.setAsideReason = "the server answered " + HttpStatusText(answer.status) +
                                     (answer.answerLine.empty() ? "" : ": " + answer.answerLine);
            status_.setAsideInSpool = spool_->SetAsideCount();
            TellState("the server refused the frame received " + frame.frame.timestamp +
                      " (NORAD " + std::to_string(frame.frame.norad) + "): " + Refusal(answer) +
                      "; set aside in " + rejectedPath_);
            // A refusal is still an answer from the server, so it ends a run of failures and the
            // retry schedule starts over.
            failures_ = 0;
            status_.reason.clear();
            break;
        case PostAnswer::Verdict::TryLater:
            BackOff(answer.text);
            break;
    }
}

}  // namespace hk
