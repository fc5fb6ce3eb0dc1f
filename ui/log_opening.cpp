/*
 * Reads a batch of chosen KISS logs into the program state, one after another, and keeps the
 * window informed through the OpeningSteps callbacks. Open resets the store, asks for a choice,
 * and keeps the sorted paths when files were chosen; a cancelled choice rereads the previous list.
 * ReadSelected marks the batch as running for its whole span through BatchFlag. ReadOne reads each
 * file, showing progress, and ends the batch on a read error, a cancelled read or a stop request.
 */
#include "log_opening.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "file_chooser.h"
#include "kiss_reader.h"
#include "message_boxes.h"
#include "regular_file_text.h"

namespace hk {

namespace {

// The busy pointer for the time a file is read, restored however the read ends.
class BusyPointer {
  public:
    // Override cursors stack, so each cursor set here is paired with exactly one restore in the
    // destructor, however the read scope is left.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

class BatchFlag {
  public:
    BatchFlag(bool& running, const std::function<void(bool)>& notify)
        : running_(running), notify_(notify) {
        running_ = true;
        notify_(true);
    }
    // Clears the flag and tells the window on every way out of ReadSelected, including the early
    // return after a failed file.
    ~BatchFlag() {
        running_ = false;
        notify_(false);
    }
    BatchFlag(const BatchFlag&) = delete;
    BatchFlag& operator=(const BatchFlag&) = delete;

  private:
    bool& running_;
    const std::function<void(bool)>& notify_;
};

}  // namespace

QStringList SortedAsListBox(QStringList paths) {
    // stable_sort keeps paths that compare equal without regard to case in the order they were
    // chosen.
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return paths;
}

LogOpening::LogOpening(ProgramState& state, FileChooser& chooser, MessageBoxes& messages,
                       QWidget* window, OpeningSteps steps)
    : state_(state),
      chooser_(chooser),
      messages_(messages),
      window_(window),
      steps_(std::move(steps)) {}

void LogOpening::OpenLogs() {
    Open([this] { return chooser_.ChooseLogs(window_); });
}

void LogOpening::OpenGiven(const QStringList& paths) {
    Open([&paths] {
        return ChooserResult{.outcome = ChooserResult::Outcome::Chosen, .paths = paths};
    });
}

void LogOpening::Open(const std::function<ChooserResult()>& choose) {
    // Reading under a running read would pull the store from under it.
    if (running_) {
        return;
    }
    steps_.initChannelLabels();
    steps_.clearValues();
    // The store is reset before the choice is known. A too-long or failed choice therefore leaves
    // cleared values and an empty store.
    ResetStore(state_);

    const ChooserResult choice = choose();
    switch (choice.outcome) {
        case ChooserResult::Outcome::TooLong:
            messages_.Show(window_, {.title = {}, .text = QString::fromUtf8(kTooManyFilesText)});
            return;
        case ChooserResult::Outcome::Failed:
            return;
        case ChooserResult::Outcome::Cancelled:
            // The previous choice is read again.
            break;
        case ChooserResult::Outcome::Chosen:
            List3 = SortedAsListBox(choice.paths);
            break;
    }
    ReadSelected();
}

void LogOpening::ReadSelected() {
    if (List3.isEmpty()) {
        return;
    }
    stopRequested_ = false;
    const BatchFlag batch(running_, steps_.batchRunning);
    // The loop runs over a copy, so the list can change while letEventsRun handles events without
    // disturbing the iteration.
    const QStringList files = List3;
    for (const QString& path : files) {
        if (!ReadOne(path)) {
            return;
        }
    }
}

bool LogOpening::ReadOne(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    state_.InputPath = QFile::encodeName(path).toStdString();
    steps_.showStatus(shown);
    // Events run before each read, so a stop requested meanwhile, such as closing the window, is
    // caught before this file starts.
    steps_.letEventsRun();
    if (stopRequested_) {
        return false;
    }

    ReadObserver observer;
    observer.onProgress = [&](std::uint64_t bytesRead, std::uint64_t fileSize) {
        // Percent is shown only mid-read, in integer math. For example, 3 of 12 bytes gives 300/12
        // = 25 %. The return value is false once a stop is requested.
        if (fileSize > 0 && bytesRead < fileSize) {
            steps_.showStatus(
                QStringLiteral("%1 (%2 %)").arg(shown).arg(bytesRead * 100 / fileSize));
        }
        return !stopRequested_;
    };
    ReadResult result;
    {
        const BusyPointer busy;
        result = ReadKissLog(state_, state_.InputPath, ReadOptions{}, observer);
    }
    // A pipe or device is passed over without waiting on it; the loading goes on.
    if (result.error == kNotRegularFile) {
        steps_.showStatus(QStringLiteral("%1 is not a regular file").arg(shown));
        return true;
    }
    if (!result.error.empty()) {
        steps_.showStatus(QStringLiteral("%1 could not be read: %2")
                              .arg(shown, QString::fromLocal8Bit(result.error.c_str())));
        return false;
    }
    if (result.cancelled) {
        return false;
    }
    steps_.showStatus(shown);
    steps_.refresh();
    // BeaconsNotStored counts beacons that did not fit in a store of kStoreCapacity; this message
    // replaces the plain file name.
    if (state_.BeaconsNotStored > 0) {
        steps_.showStatus(QStringLiteral("%1 (%2 beacons not stored: the store holds %3)")
                              .arg(shown)
                              .arg(state_.BeaconsNotStored)
                              .arg(kStoreCapacity));
    }
    return true;
}

}  // namespace hk
