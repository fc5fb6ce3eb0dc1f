#pragma once

#include <QStringList>
#include <functional>

#include "loading.h"

class QWidget;

namespace hk {

class FileChooser;
class MessageBoxes;
class OpeningDisplay;
struct ChooserResult;

inline constexpr const char* kTooManyFilesText = "Es wurden zu viele Dateien ausgewählt!";

// File > Open Kissfile: a new loading from the chosen logs, read one after the other in
// alphabetical order into one loading, the window told after each file.
class LogOpening {
  public:
    LogOpening(Loading& loading, FileChooser& chooser, MessageBoxes& messages, QWidget* window,
               OpeningDisplay& display);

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

    Loading& loading_;
    FileChooser& chooser_;
    MessageBoxes& messages_;
    QWidget* window_;
    OpeningDisplay& display_;
    QStringList List3;
    bool running_ = false;
    bool stopRequested_ = false;
};

// The order of a sorted list box: alphabetical without regard to case.
QStringList SortedAsListBox(QStringList paths);

}  // namespace hk
