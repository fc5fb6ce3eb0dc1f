#include "log_opening.h"

#include <QApplication>
#include <QDir>
#include <algorithm>
#include <utility>

#include "file_chooser.h"
#include "log_follower.h"
#include "message_boxes.h"
#include "opening_display.h"
#include "opening_summary.h"
#include "qt_texts.h"

namespace hk {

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
      display_(display) {
    // A zero-time timer fires once the events waiting meanwhile (repaints, clicks, keys) ran.
    turn_.setSingleShot(true);
    turn_.setInterval(0);
    connect(&turn_, &QTimer::timeout, this, &LogOpening::Turn);
}

LogOpening::~LogOpening() {
    if (busyPointer_) {
        QApplication::restoreOverrideCursor();
    }
}

void LogOpening::OpenLogs() {
    Open([this] { return chooser_.ChooseLogs(window_); }, {}, StoreRule::FirstCome);
}

bool LogOpening::OpenGiven(const QStringList& paths, std::function<void()> done, StoreRule rule) {
    return Open(
        [&paths] {
            return ChooserResult{.outcome = ChooserResult::Outcome::Chosen, .paths = paths};
        },
        std::move(done), rule);
}

bool LogOpening::Open(const std::function<ChooserResult()>& choose, std::function<void()> done,
                      StoreRule rule) {
    // Reading under a running read would pull the store from under it.
    if (running_) {
        return false;
    }
    loading_.Begin(rule);
    display_.LoadingBegun();

    const ChooserResult choice = choose();
    done_ = std::move(done);
    switch (choice.outcome) {
        case ChooserResult::Outcome::TooLong:
            messages_.Show(window_, {.title = {}, .text = QString::fromUtf8(kTooManyFilesText)});
            Finished();
            return true;
        case ChooserResult::Outcome::Failed:
            Finished();
            return true;
        case ChooserResult::Outcome::Cancelled:
            // The previous choice is read again.
            break;
        case ChooserResult::Outcome::Chosen:
            List3 = SortedAsListBox(choice.paths);
            break;
    }
    ReadSelected();
    return true;
}

void LogOpening::ReadSelected() {
    if (List3.isEmpty()) {
        Finished();
        return;
    }
    stopRequested_ = false;
    running_ = true;
    display_.BatchRunning(true);
    // The busy pointer for the time the batch is read, restored however it ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busyPointer_ = true;
    files_ = List3;
    next_ = 0;
    BeginLog();
}

void LogOpening::Pause() {
    emit paused();
    turn_.start();
}

void LogOpening::BeginLog() {
    shown_ = QDir::toNativeSeparators(files_[next_]);
    log_ = &loading_.AddLog(PathBytes(files_[next_]));
    display_.ShowStatus(shown_);
    Pause();
}

void LogOpening::Turn() {
    if (!running_) {
        return;
    }
    if (stopRequested_) {
        // The log being read ends here; the logs after it still belong to the loading.
        follower_.reset();
        log_->result.cancelled = true;
        ++next_;
        LeaveTheRest();
        EndBatch();
        return;
    }
    if (!follower_) {
        follower_ = std::make_unique<LogFollower>(loading_, *log_);
    }
    const SliceRead slice = follower_->ReadSlice(kSlice, {});
    if (slice.more && follower_->ok()) {
        const std::uint64_t read = follower_->Position();
        const std::uint64_t size = follower_->SizeSeen();
        if (size > 0 && read < size) {
            display_.ShowStatus(QStringLiteral("%1 (%2 %)").arg(shown_).arg(read * 100 / size));
        }
        Pause();
        return;
    }
    // A read error or a log cut short ends the log as its end would.
    follower_->Finish({});
    follower_.reset();
    EndLog();
}

void LogOpening::EndLog() {
    ++next_;
    if (log_->result.cancelled) {
        LeaveTheRest();
        EndBatch();
        return;
    }
    // A log that could not be read is passed over like one that could: the user chose the
    // logs after it too, and the summary at the end says what became of each.
    display_.LogRead();
    if (next_ < files_.size()) {
        BeginLog();
    } else {
        EndBatch();
    }
}

void LogOpening::LeaveTheRest() {
    // No output is named over them.
    log_ = nullptr;
    for (; next_ < files_.size(); ++next_) {
        loading_.AddLog(PathBytes(files_[next_])).reached = false;
    }
}

void LogOpening::EndBatch() {
    turn_.stop();
    follower_.reset();
    log_ = nullptr;
    files_.clear();
    running_ = false;
    display_.ShowStatus(OpeningSummary(loading_.Logs(), loading_.BeaconsNotStored()));
    if (busyPointer_) {
        QApplication::restoreOverrideCursor();
        busyPointer_ = false;
    }
    display_.BatchRunning(false);
    Finished();
}

void LogOpening::Finished() {
    const std::function<void()> done = std::exchange(done_, {});
    if (done) {
        done();
    }
    emit finished();
}

}  // namespace hk
