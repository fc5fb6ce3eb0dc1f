#pragma once

#include <QString>

namespace hk {

// What the window shows of an opening as it runs; the opening only tells, the window shows.
class OpeningDisplay {
  public:
    virtual ~OpeningDisplay() = default;

    // A new loading has begun: captions and units written; value boxes, times, spacecraft,
    // position text and chart empty.
    virtual void LoadingBegun() = 0;
    // Status line; shown at once, as the window does not repaint within a slice of a read.
    virtual void ShowStatus(const QString& text) = 0;
    // After each log the reading came to, read or not: channel 3 selected and its option on, then
    // the navigation update.
    virtual void LogRead() = 0;
    // Opening again and the writers are unavailable while a batch runs.
    virtual void BatchRunning(bool running) = 0;
};

}  // namespace hk
