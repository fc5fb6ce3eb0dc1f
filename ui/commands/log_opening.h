#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "loading.h"

class QWidget;

namespace hk {

class FileChooser;
class LogFollower;
class MessageBoxes;
class OpeningDisplay;
struct ChooserResult;

inline constexpr const char* kTooManyFilesText = "Es wurden zu viele Dateien ausgewählt!";

// File > Open Kissfile: a new loading from the chosen logs, read one after the other in
// alphabetical order into one loading, the window told after each file; one that cannot be
// read is passed over, and the status line accounts for every log at the end. The logs are read
// from the event loop, one slice a turn: an opening returns once the first log is named in
// the status line, and between slices the window repaints and answers. finished() tells when
// it is over.
class LogOpening : public QObject {
    Q_OBJECT

  public:
    // The most read in one turn of the event loop.
    static constexpr std::uint64_t kSlice = std::uint64_t{1} << 20;

    LogOpening(Loading& loading, FileChooser& chooser, MessageBoxes& messages, QWidget* window,
               OpeningDisplay& display);
    ~LogOpening() override;

    void OpenLogs();
    // Logs given at start, dropped or the day's log of a connection, taken as if chosen in the
    // dialog. `done` runs once this opening finished (also when it read nothing); false, and
    // `done` never runs, when the opening was refused because another one is running. A live
    // view's store keeps the newest beacons (StoreRule::Newest).
    bool OpenGiven(const QStringList& paths, std::function<void()> done = {},
                   StoreRule rule = StoreRule::FirstCome);

    // Ends a running batch at its next slice (the window is closing): the log being read is
    // cancelled, the logs after it are not reached.
    void RequestStop() { stopRequested_ = true; }
    bool Running() const { return running_; }
    // The current choice, kept sorted; a cancelled dialog reads it again.
    const QStringList& SelectedFiles() const { return List3; }

  signals:
    // The opening hands the event loop back: a log was named in the status line and is read
    // at the next turn, or a slice of it was read and the next follows.
    void paused();
    // An opening is over: its logs were read (a log that could not be read passed over), it
    // was stopped, or there was nothing to read. Running() is false by then.
    void finished();

  private:
    bool Open(const std::function<ChooserResult()>& choose, std::function<void()> done,
              StoreRule rule);
    void ReadSelected();
    // The file at next_ joins the loading and is named; it is read from the next turn on.
    void BeginLog();
    // One turn: a slice of the current log, or the end of the batch when a stop was asked for.
    void Turn();
    // The current log was read to its end, or its reading ended otherwise; the next one
    // follows unless the batch was stopped.
    void EndLog();
    // The logs from next_ on stay in the loading as not reached.
    void LeaveTheRest();
    void EndBatch();
    void Finished();
    void Pause();

    Loading& loading_;
    FileChooser& chooser_;
    MessageBoxes& messages_;
    QWidget* window_;
    OpeningDisplay& display_;
    QStringList List3;
    bool running_ = false;
    bool stopRequested_ = false;

    // The batch being read.
    QStringList files_;
    qsizetype next_ = 0;
    LogOutcome* log_ = nullptr;
    QString shown_;
    std::unique_ptr<LogFollower> follower_;
    std::function<void()> done_;
    bool busyPointer_ = false;
    QTimer turn_;
};

// The order of a sorted list box: alphabetical without regard to case.
QStringList SortedAsListBox(QStringList paths);

}  // namespace hk
