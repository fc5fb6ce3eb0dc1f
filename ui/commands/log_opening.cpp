#include "log_opening.h"

#include <QApplication>
#include <QDir>
#include <algorithm>

#include "file_chooser.h"
#include "kiss_reader.h"
#include "message_boxes.h"
#include "opening_display.h"
#include "qt_texts.h"
#include "regular_file_text.h"

namespace hk {

namespace {

// The busy pointer for the time a file is read, restored however the read ends.
class BusyPointer {
  public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

class BatchFlag {
  public:
    BatchFlag(bool& running, OpeningDisplay& display) : running_(running), display_(display) {
        running_ = true;
        display_.BatchRunning(true);
    }
    ~BatchFlag() {
        running_ = false;
        display_.BatchRunning(false);
    }
    BatchFlag(const BatchFlag&) = delete;
    BatchFlag& operator=(const BatchFlag&) = delete;

  private:
    bool& running_;
    OpeningDisplay& display_;
};

}  // namespace

QStringList SortedAsListBox(QStringList paths) {
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return paths;
}

LogOpening::LogOpening(Loading& loading, FileChooser& chooser, MessageBoxes& messages,
                       QWidget* window, OpeningDisplay& display)
    : loading_(loading),
      chooser_(chooser),
      messages_(messages),
      window_(window),
      display_(display) {}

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
    loading_.Begin();
    display_.LoadingBegun();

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
    const BatchFlag batch(running_, display_);
    const QStringList files = List3;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!ReadOne(files[i])) {
            // The logs after it still belong to the loading: no output is named over them.
            while (++i < files.size()) {
                loading_.AddLog(PathBytes(files[i])).reached = false;
            }
            return;
        }
    }
}

bool LogOpening::ReadOne(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    LogOutcome& log = loading_.AddLog(PathBytes(path));
    display_.ShowStatus(shown);
    display_.LetEventsRun();
    if (stopRequested_) {
        log.result.cancelled = true;
        return false;
    }

    ReadObserver observer;
    observer.onProgress = [&](std::uint64_t bytesRead, std::uint64_t fileSize) {
        if (fileSize > 0 && bytesRead < fileSize) {
            display_.ShowStatus(
                QStringLiteral("%1 (%2 %)").arg(shown).arg(bytesRead * 100 / fileSize));
            // The read goes on in slices: between them the window repaints and answers, and
            // Exit ends the read at the next slice.
            display_.LetEventsRun();
        }
        return !stopRequested_;
    };
    ReadResult result;
    {
        const BusyPointer busy;
        result = ReadKissLog(loading_, log, observer);
    }
    // A pipe or device is passed over without waiting on it; the loading goes on.
    if (result.error == kNotRegularFile) {
        display_.ShowStatus(QStringLiteral("%1 is not a regular file").arg(shown));
        return true;
    }
    if (!result.error.empty()) {
        display_.ShowStatus(QStringLiteral("%1 could not be read: %2")
                                .arg(shown, QString::fromLocal8Bit(result.error.c_str())));
        return false;
    }
    if (result.cancelled) {
        return false;
    }
    display_.ShowStatus(shown);
    display_.LogRead();
    if (loading_.BeaconsNotStored() > 0) {
        display_.ShowStatus(QStringLiteral("%1 (%2 beacons not stored: the store holds %3)")
                                .arg(shown)
                                .arg(loading_.BeaconsNotStored())
                                .arg(kStoreCapacity));
    }
    return true;
}

}  // namespace hk
