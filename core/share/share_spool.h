#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "sids_form.h"

namespace hk {

// A frame kept for sharing, numbered in the order it was kept.
struct SpooledFrame {
    std::uint64_t number = 0;
    SharedFrame frame;
};

// The frames that wait to be shared, in a folder of their own, kept across runs and crashes:
//   frames.log    one line a frame kept ("NUMBER NORAD TIMESTAMP HEX"), only ever appended to
//   done.log      one line a frame the server took or refused ("NUMBER")
//   rejected.log  the frames a server refused ("TIMESTAMP NORAD HEX ANSWER"), for a person to
//                 look at, until they are queued again
//   resending-N.log  rejected.log while its frames are queued again, numbered from N on
//   resent-K.log  rejected.log once its frames were queued again (the K-th such file)
//   lock          held while a run uses the folder, so that two never send the same frame
// Each line is written whole and synced before it counts; a line a crash cut off is dropped
// when the folder is opened again. Frames are done oldest first, so every frame up to the
// highest number in done.log is done. Once every kept frame is done, frames.log is replaced
// by an empty file (a rename) before done.log is emptied, so a crash in between resends
// nothing. Only the oldest few waiting frames are held in memory; the rest are read from
// frames.log as those are done.
// Queuing the refused frames again renames rejected.log to resending-N.log first, N above
// every number kept, then appends its frames to frames.log as N, N+1, … and only then
// renames it to resent-K.log. Nothing else is appended to frames.log while a resending file
// is there, so a move a crash cut short is finished when the folder is opened again: the
// frames numbered from N on in frames.log are the ones already moved.
class ShareSpool {
  public:
    // The most waiting frames held in memory at once.
    static constexpr std::size_t kHeldFrames = 64;

    struct Opened {
        std::unique_ptr<ShareSpool> spool;
        std::optional<Failure> failure;
    };
    // Makes the folder when missing; refused when another run holds it (Cause::InUse) or it
    // cannot be written.
    static Opened Open(const std::string& folder);

    ~ShareSpool();
    ShareSpool(const ShareSpool&) = delete;
    ShareSpool& operator=(const ShareSpool&) = delete;

    // Keeps a frame; a failure (a full disk) when it could not be kept, and nothing changed.
    std::optional<Failure> Keep(const SharedFrame& frame);
    // The oldest frame that waits, or nullptr when none does or frames.log cannot be read.
    const SpooledFrame* Oldest();
    std::size_t Waiting() const { return waiting_; }
    // The oldest frame was taken by the server: it is never sent again. A failure when that
    // could not be noted, and the frame still waits.
    std::optional<Failure> Done();
    // The oldest frame was refused: it goes to rejected.log with the server's answer and is
    // done. A failure when either could not be written, and the frame still waits.
    std::optional<Failure> SetAside(const std::string& answer);
    // The frames in rejected.log, also those set aside by earlier runs.
    std::size_t SetAsideCount() const { return setAsideCount_; }

    struct Requeued {
        std::size_t count = 0;  // frames queued again
        std::optional<Failure> failure;
    };
    // Every frame in rejected.log waits again, after the frames that wait now, and
    // rejected.log starts afresh. On an error the frames not yet queued are queued by the next
    // call, the next Keep or the next Open, before anything else is kept.
    Requeued QueueSetAsideAgain();

    const std::string& folder() const { return folder_; }
    std::string RejectedPath() const;

  private:
    explicit ShareSpool(std::string folder) : folder_(std::move(folder)) {}
    std::optional<Failure> Load();
    void ReadAhead();
    void EmptyWhenAllDone();
    std::optional<Failure> AppendFrames(const std::string& lines);
    void Appended(const SpooledFrame& spooled, std::size_t lineSize);
    std::optional<Failure> FinishMoves();
    Requeued FinishMove();
    std::string MovingPath() const;

    std::string folder_;
    int lockFd_ = -1;
    int framesFd_ = -1;
    int doneFd_ = -1;
    std::deque<SpooledFrame> held_;  // the oldest waiting frames, at most kHeldFrames
    std::size_t waiting_ = 0;
    off_t readFrom_ = 0;   // where in frames.log the first waiting frame not held begins
    off_t framesEnd_ = 0;  // frames.log's length
    std::uint64_t doneUpTo_ = 0;
    std::uint64_t nextNumber_ = 1;
    std::uint64_t setAsideNumber_ = 0;  // the frame whose line rejected.log already has
    bool anyDone_ = false;              // done.log has lines
    std::size_t setAsideCount_ = 0;
    std::optional<SharedFrame> lastSetAside_;  // rejected.log's last frame
    // The first number of the move of resending-N.log into frames.log not yet finished.
    std::optional<std::uint64_t> moveFrom_;
};

}  // namespace hk
