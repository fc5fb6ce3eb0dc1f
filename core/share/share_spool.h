#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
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
//   rejected.log  the frames a server refused, with its answer, for a person to look at
//   lock          held while a run uses the folder, so that two never send the same frame
// Each line is written whole and synced before it counts; a line a crash cut off is dropped
// when the folder is opened again. Frames are done oldest first, so every frame up to the
// highest number in done.log is done. Once every kept frame is done, frames.log is replaced
// by an empty file (a rename) before done.log is emptied, so a crash in between resends
// nothing. Only the oldest few waiting frames are held in memory; the rest are read from
// frames.log as those are done.
class ShareSpool {
  public:
    // The most waiting frames held in memory at once.
    static constexpr std::size_t kHeldFrames = 64;

    struct Opened {
        std::unique_ptr<ShareSpool> spool;
        std::string error;
    };
    // Makes the folder when missing; refused when another run holds it or it cannot be written.
    static Opened Open(const std::string& folder);

    ~ShareSpool();
    ShareSpool(const ShareSpool&) = delete;
    ShareSpool& operator=(const ShareSpool&) = delete;

    // Keeps a frame; an error text (a full disk) when it could not be kept, and nothing changed.
    std::string Keep(const SharedFrame& frame);
    // The oldest frame that waits, or nullptr when none does or frames.log cannot be read.
    const SpooledFrame* Oldest();
    std::size_t Waiting() const { return waiting_; }
    // The oldest frame was taken by the server: it is never sent again. An error text when
    // that could not be noted, and the frame still waits.
    std::string Done();
    // The oldest frame was refused: it goes to rejected.log with the server's answer and is
    // done. An error text when either could not be written, and the frame still waits.
    std::string SetAside(const std::string& answer);

    const std::string& folder() const { return folder_; }
    std::string RejectedPath() const;

  private:
    explicit ShareSpool(std::string folder) : folder_(std::move(folder)) {}
    std::string Load();
    void ReadAhead();
    void EmptyWhenAllDone();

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
};

}  // namespace hk
