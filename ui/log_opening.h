#pragma once

#include <QStringList>
#include <functional>

#include "program_state.h"

class QWidget;

namespace hk {

class FileChooser;
class MessageBoxes;
struct ChooserResult;

// What the window does at the points of the opening road.
struct OpeningSteps {
    std::function<void()> initChannelLabels;
    std::function<void()> clearValues;
    // Status line; shown at once, as the window does not repaint during a read.
    std::function<void(const QString&)> showStatus;
    // Lets the window handle pending events (repaints, clicks) before each file.
    std::function<void()> letEventsRun;
    // After each file: channel 3 selected and its option on, then the navigation update.
    std::function<void()> refresh;
    // Opening again and the writers are unavailable while a batch runs.
    std::function<void(bool running)> batchRunning;
};

inline constexpr const char* kTooManyFilesText = "Es wurden zu viele Dateien ausgewählt!";

// File > Open Kissfile: a new loading from the chosen logs, read one after the other in
// alphabetical order into one store, the window refreshed after each file.
class LogOpening {
  public:
    LogOpening(ProgramState& state, FileChooser& chooser, MessageBoxes& messages, QWidget* window,
               OpeningSteps steps);

    void OpenLogs();
    // Logs given at start, taken as if chosen in the dialog.
    void OpenGiven(const QStringList& paths);

    // Ends a running batch before its next file (the window is closing).
    void RequestStop() { stopRequested_ = true; }
    bool Running() const { return running_; }
    // The current choice, kept sorted; a cancelled dialog reads it again.
    const QStringList& SelectedFiles() const { return List3; }

  private:
    void Open(const std::function<ChooserResult()>& choose);
    void ReadSelected();
    // False when the batch has to end here.
    bool ReadOne(const QString& path);

    ProgramState& state_;
    FileChooser& chooser_;
    MessageBoxes& messages_;
    QWidget* window_;
    OpeningSteps steps_;
    QStringList List3;
    bool running_ = false;
    bool stopRequested_ = false;
};

// The order of a sorted list box: alphabetical without regard to case.
QStringList SortedAsListBox(QStringList paths);

}  // namespace hk
